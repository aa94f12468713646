// One client of the control socket, on its own descriptor: reads its
// request lines and batches, answers each through the command set in the
// order they came, and sends it the notifications it subscribed to.
// Requests are carried out one at a time: the next waits until the answer
// before it is known, so a script that pipelines a set and a state read
// reads what it set. A client that half-closes its side after its requests
// gets every answer before the connection closes. While more than
// MaxPendingOutputBytes of answers wait unread, no further request is read;
// the client is dropped only when that pile (answers and notifications
// alike) stays for StalledOutputMs with nothing taken from it, or grows past
// MaxStalledOutputBytes. A line over MaxLineBytes is answered and dropped; a
// client that sends nothing for its idle time and subscribed to nothing is
// closed.
#pragma once

#include "JsonRpc.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class ControlCommands;
class QSocketNotifier;

class ControlConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLineBytes = 64 * 1024;
    static constexpr qint64 MaxPendingOutputBytes = 1024 * 1024;
    static constexpr int StalledOutputMs = 5000;
    // Events keep coming while the client stalls: beyond this it goes at once.
    static constexpr qint64 MaxStalledOutputBytes = 16 * 1024 * 1024;

    // Takes the connected descriptor over.
    ControlConnection(int socketDescriptor, ControlCommands& commands, int idleMs,
                      QObject* parent = nullptr);
    ~ControlConnection() override;

signals:
    // The client went or was dropped; the connection may be deleted.
    void finished();

private:
    // The requests of one line, answered together when it is a batch.
    struct Job {
        bool batch = false;
        std::vector<rpc::ParsedRequest> requests;
        std::size_t next = 0;
        QList<QByteArray> answers;
    };

    void readInput();
    // Carries out what was read, as far as the output pile lets it.
    void serve();
    bool takeLine(QByteArray& line);
    void startLine(const QByteArray& line);
    // Runs the job's requests until one waits for its answer.
    void continueJob();
    void finishRequest(const rpc::ParsedRequest& parsed, const struct MethodOutcome& outcome);
    void forward(const QString& method, const QJsonObject& params);
    void send(const QByteArray& text);
    void writeOutput();
    qint64 pendingOutput() const { return m_output.size() - m_outputSent; }
    void restartIdleTimer();
    // Stops reading; `flush`: what is written still goes out first.
    void drop(const QString& why, bool flush);
    void closeWhenDone();
    void end();

    int m_fd;
    ControlCommands& m_commands;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    QByteArray m_input;
    QByteArray m_output;
    qint64 m_outputSent = 0;
    std::optional<Job> m_job;
    bool m_awaitingAnswer = false;
    bool m_inputEnded = false;
    bool m_dropped = false;
    bool m_ended = false;
    QStringList m_subscribedKinds;
    QTimer m_idleTimer;
    QTimer m_stallTimer;
};
