// One client of the control socket: reads its request lines, answers each
// through the command set and sends it the notifications it subscribed to.
// A line over MaxLineBytes or a client that lets more than
// MaxPendingOutputBytes of answers pile up unread is dropped.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

class ControlCommands;
class QLocalSocket;

class ControlConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLineBytes = 64 * 1024;
    static constexpr qint64 MaxPendingOutputBytes = 1024 * 1024;

    // Takes the socket over.
    ControlConnection(QLocalSocket* socket, ControlCommands& commands, QObject* parent = nullptr);

signals:
    // The client went or was dropped; the connection may be deleted.
    void finished();

private:
    void readLines();
    void answer(const QByteArray& line);
    void forward(const QString& method, const QJsonObject& params);
    void send(const QByteArray& line);
    void drop(const char* why);
    void end();

    QLocalSocket* m_socket;
    ControlCommands& m_commands;
    QByteArray m_pending;
    QStringList m_subscribedKinds;
    bool m_dropped = false;
    bool m_ended = false;
};
