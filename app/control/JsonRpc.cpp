#include "JsonRpc.h"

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
    return id.isString() || id.isDouble() || id.isNull();
}

ParsedRequest failure(int code, const QString& message, const QJsonValue& id = QJsonValue())
{
    return ParsedRequest{std::nullopt, Error{code, message}, id};
}

} // namespace

ParsedRequest parseRequestLine(const QByteArray& line)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(ParseError, QStringLiteral("parse error: ") + parseError.errorString());
    if (!document.isObject())
        return failure(InvalidRequest, QStringLiteral("a request is one JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (object.contains(QLatin1String("id")) && !usableId(id))
        return failure(InvalidRequest, QStringLiteral("id must be a string, a number or null"));
    const QJsonValue answerId = usableId(id) ? id : QJsonValue();
    if (object.value(QLatin1String("jsonrpc")).toString() != QLatin1String("2.0"))
        return failure(InvalidRequest, QStringLiteral("jsonrpc must be \"2.0\""), answerId);
    const QJsonValue method = object.value(QLatin1String("method"));
    if (!method.isString())
        return failure(InvalidRequest, QStringLiteral("method must be a string"), answerId);
    const QJsonValue params = object.value(QLatin1String("params"));
    if (!params.isUndefined() && !params.isObject())
        return failure(InvalidParams,
                       QStringLiteral("params must be an object of named parameters"), answerId);
    Request request;
    if (object.contains(QLatin1String("id")))
        request.id = id;
    request.method = method.toString();
    request.params = params.toObject();
    return ParsedRequest{request, Error{}, answerId};
}

QByteArray requestLine(const QJsonValue& id, const QString& method, const QJsonObject& params)
{
    return lineOf({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

QByteArray resultLine(const QJsonValue& id, const QJsonObject& result)
{
    return lineOf({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

QByteArray errorLine(const QJsonValue& id, const Error& error)
{
    const QJsonObject errorObject{{"code", error.code}, {"message", error.message}};
    return lineOf({{"jsonrpc", "2.0"}, {"id", id}, {"error", errorObject}});
}

QByteArray notificationLine(const QString& method, const QJsonObject& params)
{
    return lineOf({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

Message parseMessageLine(const QByteArray& line)
{
    Message message;
    const QJsonDocument document = QJsonDocument::fromJson(line);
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
        message.error = Error{error.value(QLatin1String("code")).toInt(),
                              error.value(QLatin1String("message")).toString()};
    } else if (object.value(QLatin1String("method")).isString() && !object.contains("id")) {
        message.kind = Message::Kind::Notification;
        message.method = object.value(QLatin1String("method")).toString();
        message.result = object.value(QLatin1String("params")).toObject();
    }
    return message;
}

} // namespace rpc
