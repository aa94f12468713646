// The command set through the window's control socket.
#pragma once

#include "ControlLink.h"

#include <QLocalSocket>

#include <memory>
#include <optional>

class SocketLink : public ControlLink {
    Q_OBJECT
public:
    // Connected, or nothing when no window answers on `path`.
    static std::unique_ptr<SocketLink> open(const QString& path);

    MethodOutcome call(const QString& method, const QJsonObject& params = {}) override;
    // The window's host control sends commands between polling passes: two
    // whole passes after the call, they have gone out.
    void settle() override;

private:
    SocketLink() = default;
    void readLines();

    QLocalSocket m_socket;
    int m_nextId = 1;
    std::optional<MethodOutcome> m_answer;
    int m_awaitedId = 0;
};
