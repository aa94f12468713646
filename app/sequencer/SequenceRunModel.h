#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The list of sequence names behind the run list: one row per name, in the
// order the names were first seen. The run engine forwards the index of the
// running sequence through sigSetCurrentIndex so that the view can mark it.
class SequenceRunModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int SeqRole = Qt::UserRole + 10;

    explicit SequenceRunModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends the name unless it is already listed (case-sensitive).
    Q_INVOKABLE void addSeq(const QString& seq);
    Q_INVOKABLE void clearSeq();
    // The names of sequences in store order, each listed once, in one reset:
    // an import of thousands of sequences lists them at once.
    Q_INVOKABLE void setSeqNames(const QStringList& names);

signals:
    void sigSetCurrentIndex(int index);

private:
    QStringList m_seqNames;
};
