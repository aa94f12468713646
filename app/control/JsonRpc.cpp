/*
 * Turns lines of text into requests or messages, and answers back into text. On the server side
 * parseLine() sorts a line into a single request, a batch or a whole-line error, and
 * parseRequestLine() checks each request and keeps its id both as a value and as raw text.
 * resultText(), errorText() and batchText() paste that raw id text into the answer, while the
 * functions ending in Line build complete lines from JSON values. parseMessageLine() is the
 * reading side for clients. The functions share no state.
 */
#include "JsonRpc.h"

#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace rpc {
namespace {

QByteArray lineOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool usableId(const QJsonValue& id)
{
    // An undefined value fails here too, so callers must tell an absent id from a bad one with
    // contains().
    return id.isString() || id.isDouble() || id.isNull();
}

ParsedRequest failure(int code, const QString& message, const QJsonValue& id = QJsonValue(),
                      const QByteArray& idText = "null")
{
    return ParsedRequest{std::nullopt, Error{code, message, {}, {}}, id, idText};
}

// Qt reads only objects and arrays as documents; any other JSON value is
// read inside an array.
bool isJsonValue(const QByteArray& text)
{
    // For example, 5 becomes [5] and parses, while {"a": becomes [{"a":] and fails.
    QJsonParseError parseError{};
    QJsonDocument::fromJson('[' + text + ']', &parseError);
    return parseError.error == QJsonParseError::NoError;
}

QJsonObject errorObject(const Error& error)
{
    // The data member appears only when there is a reason, so a detail without a reason is not
    // sent. A protocol error therefore carries just code and message.
    QJsonObject object{{"code", error.code}, {"message", error.message}};
    if (!error.reason.isEmpty()) {
        QJsonObject data{{"reason", error.reason}};
        if (!error.detail.isEmpty())
            data.insert("detail", error.detail);
        object.insert("data", data);
    }
    return object;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// {"jsonrpc":"2.0","id":<idText>,<member>}: the id goes as it came.
QByteArray answerText(const QByteArray& idText, const char* key, const QJsonObject& value)
{
    // Neither the id text nor the key is escaped or checked, so idText must already be valid JSON.
    // An id text of 7 with an empty result gives {"jsonrpc":"2.0","id":7,"result":{}}.
    return R"({"jsonrpc":"2.0","id":)" + idText + ",\"" + key + "\":" + compact(value) + '}';
}

} // namespace

ParsedRequest parseRequestLine(const QByteArray& line)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // A lone value such as 5 is well-formed JSON, so it passes this test and is answered below as
    // InvalidRequest instead of ParseError.
    if (parseError.error != QJsonParseError::NoError && !isJsonValue(line))
        return failure(ParseError, QStringLiteral("parse error: ") + parseError.errorString());
    if (!document.isObject())
        return failure(InvalidRequest, QStringLiteral("a request is one JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (object.contains(QLatin1String("id")) && !usableId(id))
        return failure(InvalidRequest, QStringLiteral("id must be a string, a number or null"));
    // An absent id turns into null here, so an error for a request without an id is answered with
    // null.
    const QJsonValue answerId = usableId(id) ? id : QJsonValue();
    // Cut from the raw line because the parsed number may have lost digits: 9007199254740993 held
    // as a double becomes 9007199254740992, and the client could not match the answer. From here
    // on failures carry the id.
    const QByteArray idText =
        object.contains(QLatin1String("id")) ? jsontext::memberText(line, "id") : "null";
    // toString() gives an empty string for anything but a string, so the number 2.0 is refused
    // too.
    if (object.value(QLatin1String("jsonrpc")).toString() != QLatin1String("2.0"))
        return failure(InvalidRequest, QStringLiteral("jsonrpc must be \"2.0\""), answerId, idText);
    const QJsonValue method = object.value(QLatin1String("method"));
    if (!method.isString())
        return failure(InvalidRequest, QStringLiteral("method must be a string"), answerId, idText);
    Request request;
    // Set only when the member is there, which keeps an explicit null id apart from a
    // notification.
    if (object.contains(QLatin1String("id")))
        request.id = id;
    request.method = method.toString();
    const QJsonValue params = object.value(QLatin1String("params"));
    // The request still counts as parsed, with the fault stored beside it and params left empty. A
    // list such as [1,2] and an explicit null both end up here; only absent params pass as empty.
    if (!params.isUndefined() && !params.isObject())
        request.paramsFault = Error{
            InvalidParams, QStringLiteral("params must be an object of named parameters"), {}, {}};
    request.params = params.toObject();
    return ParsedRequest{request, Error{}, answerId, idText};
}

ParsedLine parseLine(const QByteArray& line)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    ParsedLine parsed;
    if (parseError.error != QJsonParseError::NoError) {
        // Picks the code for the whole line: -32600 when the text is a JSON value of the wrong
        // kind, -32700 when it is not JSON.
        const bool value = isJsonValue(line);
        parsed.error =
            Error{value ? InvalidRequest : ParseError,
                  value ? QStringLiteral("a request is a JSON object or an array of them")
                        : QStringLiteral("parse error: ") + parseError.errorString(),
                  {},
                  {}};
        return parsed;
    }
    if (!document.isArray()) {
        // The raw line is handed on rather than the parsed document, since the id text has to be
        // cut from it.
        parsed.requests.push_back(parseRequestLine(line));
        return parsed;
    }
    const QVector<QByteArray> elements = jsontext::arrayElements(line);
    if (elements.isEmpty()) {
        parsed.error = Error{InvalidRequest, QStringLiteral("an empty batch"), {}, {}};
        return parsed;
    }
    parsed.batch = true;
    // Each element is judged on its own, so [1,{...}] gives two entries in the client's order, the
    // first an InvalidRequest with a null id, and the second is still handled.
    for (const QByteArray& element : elements)
        parsed.requests.push_back(parseRequestLine(element));
    return parsed;
}

QByteArray resultText(const QByteArray& idText, const QJsonObject& result)
{
    return answerText(idText, "result", result);
}

QByteArray errorText(const QByteArray& idText, const Error& error)
{
    return answerText(idText, "error", errorObject(error));
}

QByteArray batchText(const QList<QByteArray>& answers)
{
    QByteArray text = "[";
    // A size above 1 means something already follows the opening bracket, so the comma goes before
    // every answer but the first. An empty list gives [].
    for (const QByteArray& answer : answers)
        text += (text.size() > 1 ? "," : "") + answer;
    return text + ']';
}

QByteArray requestLine(const QJsonValue& id, const QString& method, const QJsonObject& params)
{
    // The id passes through QJsonValue in this family of functions, so a large number is written
    // as Qt holds it, not as somebody first typed it.
    return lineOf({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

QByteArray resultLine(const QJsonValue& id, const QJsonObject& result)
{
    return lineOf({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

QByteArray errorLine(const QJsonValue& id, const Error& error)
{
    return lineOf({{"jsonrpc", "2.0"}, {"id", id}, {"error", errorObject(error)}});
}

QByteArray notificationLine(const QString& method, const QJsonObject& params)
{
    return lineOf({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

Message parseMessageLine(const QByteArray& line)
{
    Message message;
    const QJsonDocument document = QJsonDocument::fromJson(line);
    // The kind stays Unreadable here, and also for an object that fits none of the cases below,
    // such as one whose result is not an object.
    if (!document.isObject())
        return message;
    const QJsonObject object = document.object();
    message.id = object.value(QLatin1String("id"));
    if (object.value(QLatin1String("result")).isObject()) {
        message.kind = Message::Kind::Result;
        message.result = object.value(QLatin1String("result")).toObject();
    } else if (object.value(QLatin1String("error")).isObject()) {
        const QJsonObject error = object.value(QLatin1String("error")).toObject();
        message.kind = Message::Kind::Error;
        const QJsonObject data = error.value(QLatin1String("data")).toObject();
        // A missing data member reads as an empty object, which leaves reason and detail empty.
        message.error = Error{error.value(QLatin1String("code")).toInt(),
                              error.value(QLatin1String("message")).toString(),
                              data.value(QLatin1String("reason")).toString(),
                              data.value(QLatin1String("detail")).toString()};
    } else if (object.value(QLatin1String("method")).isString() && !object.contains("id")) {
        message.kind = Message::Kind::Notification;
        message.method = object.value(QLatin1String("method")).toString();
        message.result = object.value(QLatin1String("params")).toObject();
    }
    return message;
}

} // namespace rpc
