// The sequence store kept from one start to the next, as one file in the
// user's data folder.
#pragma once

#include <QObject>
#include <QString>

class sequenceThread;

class SequenceSession : public QObject {
    Q_OBJECT
    // What went wrong with the kept file, for the operator; empty when nothing did.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    // filePath: the kept file; by default "sequences.json" in the user's
    // data folder.
    explicit SequenceSession(const QString& filePath = defaultFilePath(),
                             QObject* parent = nullptr);

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }
    QString notice() const { return m_notice; }

    // Fills sequencer's store from the kept file. A file that cannot be read
    // is renamed aside, never lost, and notice says where. False when no
    // sequences came.
    Q_INVOKABLE bool restore(sequenceThread* sequencer);
    // Saves sequencer's store as the kept file, as a whole. False, and
    // notice says why, when it can't be written.
    Q_INVOKABLE bool keep(sequenceThread* sequencer);

signals:
    void noticeChanged();

private:
    void setNotice(const QString& notice);

    QString m_filePath;
    QString m_notice;
};
