/*
 * Turns the JSON objects of results and notifications into text for a person, or into compact
 * JSON. The functions keep no state and print nothing; callers write the returned text. stateText
 * and the channel.changed notification share channelText, so a channel reads the same in both.
 * portsText and stateText end their lines themselves, while the other public functions leave the
 * line end to the caller.
 */
#include "CliOutput.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Null is tested first and shows as a dash. Numbers get one decimal for percent and none
// otherwise: 40 becomes "40.0%" and 500 with " ms" becomes "500 ms".
QString valueText(const QJsonValue& value, const QString& unit = QString())
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("-");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', unit == QLatin1String("%") ? 1 : 0) + unit;
    return value.toString();
}

QString channelText(const QJsonObject& channel)
{
    QString text =
        QStringLiteral("channel %1: %2, %3")
            .arg(channel.value("channel").toInt())
            .arg(valueText(channel.value("on")), valueText(channel.value("intensity"), "%"));
    if (!channel.value("shutter").isNull())
        text += QStringLiteral(", shutter ")
            + (channel.value("shutter").toBool() ? QStringLiteral("open")
                                                 : QStringLiteral("closed"));
    // One known value of duty or pwm is enough to show all three; a null one among them shows as a
    // dash.
    if (!channel.value("duty").isNull() || !channel.value("pwm").isNull())
        text +=
            QStringLiteral(", duty %1, period %2, pwm %3")
                .arg(valueText(channel.value("duty"), "%"),
                     valueText(channel.value("period"), " ms"), valueText(channel.value("pwm")));
    return text;
}

} // namespace

QString portsText(const QJsonObject& ports)
{
    QString text;
    for (const QJsonValue& entry : ports.value("ports").toArray()) {
        const QJsonObject port = entry.toObject();
        text += QStringLiteral("%1 %2 %3\n")
                    .arg(port.value("name").toString(), -16)
                    .arg(port.value("kind").toString(), -8)
                    .arg(port.value("path").toString());
    }
    return text.isEmpty() ? QStringLiteral("no ports\n") : text;
}

QString stateText(const QJsonObject& state)
{
    if (!state.value("connected").toBool())
        return QStringLiteral("not connected\n");
    QString text = QStringLiteral("%1 board on %2\n")
                       .arg(state.value("board").toString(), state.value("port").toString());
    for (const QJsonValue& channel : state.value("channels").toArray())
        text += channelText(channel.toObject()) + QLatin1Char('\n');
    return text;
}

QString notificationText(const QString& method, const QJsonObject& params)
{
    if (method == QLatin1String("channel.changed"))
        return channelText(params);
    if (method == QLatin1String("board.lost"))
        return QStringLiteral("board lost on ") + params.value("port").toString();
    if (method == QLatin1String("board.restored"))
        return QStringLiteral("board back on ") + params.value("port").toString();
    if (method == QLatin1String("sequence.log"))
        return params.value("line").toString();
    if (method == QLatin1String("sequence.progress"))
        return params.value("running").toBool()
            ? QStringLiteral("sequence %1: %2%")
                  .arg(params.value("sequence").toString())
                  .arg(params.value("progress").toInt())
            : QStringLiteral("no sequence running (%1%)").arg(params.value("progress").toInt());
    // A method without a case above still shows, by name with its raw parameters.
    return method + QLatin1Char(' ') + jsonLine(params);
}

QString progressBar(int done, int total, int width)
{
    // Multiplying first keeps the integer division from dropping to 0: 1 of 7 at width 30 is 30 /
    // 7 = 4 marks, where 1 / 7 would give none. A total of 0 gives an empty bar instead of a
    // division by zero.
    const int filled = total > 0 ? done * width / total : 0;
    return QStringLiteral("[%1%2] %3/%4 switches")
        .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('-')))
        .arg(done)
        .arg(total);
}

QString jsonLine(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
