// The sequence store kept from one start to the next, as one file in the
// user's data folder.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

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
    // Waits until what keep() began is written.
    ~SequenceSession() override;

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }
    QString notice() const { return m_notice; }

    // Fills sequencer's store from the kept file. A file that cannot be read
    // is renamed aside, never lost, and notice says where. False when no
    // sequences came.
    Q_INVOKABLE bool restore(sequenceThread* sequencer);
    // Saves sequencer's store as the kept file, as a whole, on a thread of
    // its own so that a large store does not hold the window; saves go out
    // in the order asked, and notice says why one could not be written.
    Q_INVOKABLE void keep(sequenceThread* sequencer);
    // Returns once every save asked for has been written.
    void waitUntilKept();

signals:
    void noticeChanged();

private:
    void setNotice(const QString& notice);

    QString m_filePath;
    QString m_notice;
    // One thread, so that the last save asked for is the last written.
    QThreadPool m_writer;
};
