// JSON-RPC 2.0 framing of the control socket: one JSON object per line,
// UTF-8. Plain functions, apart from the socket, for the server and the
// clients alike.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace rpc {

enum ErrorCode : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    // The method was understood and refused: the reason is the window's.
    Refused = -32000,
};

struct Error {
    int code = 0;
    QString message;
};

struct Request {
    // Absent for a notification, which gets no answer.
    std::optional<QJsonValue> id;
    QString method;
    QJsonObject params;
};

// A request, or the error to answer it with and the id it carried, if any
// could be read (null otherwise).
struct ParsedRequest {
    std::optional<Request> request;
    Error error;
    QJsonValue id;
};

ParsedRequest parseRequestLine(const QByteArray& line);

// Lines end in a line feed.
QByteArray requestLine(const QJsonValue& id, const QString& method, const QJsonObject& params);
QByteArray resultLine(const QJsonValue& id, const QJsonObject& result);
QByteArray errorLine(const QJsonValue& id, const Error& error);
QByteArray notificationLine(const QString& method, const QJsonObject& params);

// What a client reads: an answer to one of its requests (a result or an
// error) or a notification.
struct Message {
    enum class Kind { Result, Error, Notification, Unreadable };
    Kind kind = Kind::Unreadable;
    QJsonValue id;
    QJsonObject result; // the result, or a notification's params
    Error error;
    QString method; // a notification's
};

Message parseMessageLine(const QByteArray& line);

} // namespace rpc
