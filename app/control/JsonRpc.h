// JSON-RPC 2.0 framing of the control socket: one JSON object per line,
// UTF-8. Plain functions, apart from the socket, for the server and the
// clients alike.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QList>

#include <optional>
#include <vector>

namespace rpc {

// The protocol's own codes, and the codes of the refusals in the server's
// range: a script branches on the code and on data.reason.
enum ErrorCode : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    // Refused for a reason that has no code of its own.
    Refused = -32000,
    NoBoard = -32001,
    RunInProgress = -32002,
    NotConnected = -32003,
    ChannelUnsupported = -32004,
    FileRefused = -32005,
    SequenceRefused = -32006,
    AlreadyConnected = -32007,
    WindowClosing = -32008,
    ConnectionClosed = -32009,
};

struct Error {
    Error() = default;
    Error(int code_, QString message_, QString reason_ = {}, QString detail_ = {})
        : code(code_),
          message(std::move(message_)),
          reason(std::move(reason_)),
          detail(std::move(detail_))
    {
    }

    int code = 0;
    // In English, whatever the window's language.
    QString message;
    // A stable word for scripts, sent as data.reason; none for protocol errors.
    QString reason;
    // More about the cause, sent as data.detail when there is any.
    QString detail;
};

struct Request {
    // Absent for a notification, which gets no answer.
    std::optional<QJsonValue> id;
    QString method;
    QJsonObject params;
    // Params that are no object: answered once the method is known to exist.
    std::optional<Error> paramsFault;
};

// A request, or the error to answer it with and the id it carried, if any
// could be read (null otherwise). idText is that id as the client wrote it.
struct ParsedRequest {
    std::optional<Request> request;
    Error error;
    QJsonValue id;
    QByteArray idText = "null";
};

ParsedRequest parseRequestLine(const QByteArray& line);

// A line: one request, or a batch of them, or an error for the whole line
// (malformed JSON, an empty batch, a value that is neither object nor array).
struct ParsedLine {
    std::optional<Error> error;
    bool batch = false;
    std::vector<ParsedRequest> requests;
};

ParsedLine parseLine(const QByteArray& line);

// The answer texts of the server, with the id text as the client sent it;
// no line end. A batch's answer is the answers joined into an array.
QByteArray resultText(const QByteArray& idText, const QJsonObject& result);
QByteArray errorText(const QByteArray& idText, const Error& error);
QByteArray batchText(const QList<QByteArray>& answers);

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
