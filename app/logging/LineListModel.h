// A list of text lines for a QML view, one row per line under the role
// "logRole"; what goes in and out is the deriving class's.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

class LineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LineListModel(int lineRole, QObject* parent = nullptr);

    // Lines have no children; a view that asks below a line gets none.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QStringList m_lines;

private:
    const int m_lineRole;
};
