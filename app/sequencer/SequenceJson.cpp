#include "SequenceJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace SequenceJson {
namespace {

// A time in whole seconds under key, beside it in milliseconds under key
// "Ms" when it is not whole seconds, so that older readers get the seconds.
void insertTime(QJsonObject& object, const QString& key, qint64 ms)
{
    object.insert(key, wholeSeconds(ms));
    if (ms % MsPerSecond != 0)
        object.insert(key + QStringLiteral("Ms"), ms);
}

// The milliseconds key when the object has it as an integer, else the seconds key.
qint64 timeFromObject(const QJsonObject& object, const QString& key)
{
    const QJsonValue ms = object.value(key + QStringLiteral("Ms"));
    const double msNumber = ms.toDouble(0.5);
    if (ms.isDouble() && std::trunc(msNumber) == msNumber && std::abs(msNumber) < 0x1p53)
        return qint64(msNumber);
    return qint64(object.value(key).toInt(0)) * MsPerSecond;
}

QJsonObject stepToObject(const SeqChannelItem& step)
{
    QJsonObject object;
    object.insert(QStringLiteral("bUse"), step.bUse);
    object.insert(QStringLiteral("bFinished"), step.bFinished);
    object.insert(QStringLiteral("bStarted"), step.bStarted);
    object.insert(QStringLiteral("channel"), step.channel);
    insertTime(object, QStringLiteral("runTime"), step.runTimeMs);
    insertTime(object, QStringLiteral("waitTime"), step.waitTimeMs);
    object.insert(QStringLiteral("value"), double(step.value));
    object.insert(QStringLiteral("seqName"), step.seqName);
    return object;
}

SeqChannelItem stepFromObject(const QJsonObject& object)
{
    SeqChannelItem step;
    step.bUse = object.value(QStringLiteral("bUse")).toBool(false);
    step.bFinished = object.value(QStringLiteral("bFinished")).toBool(false);
    step.bStarted = object.value(QStringLiteral("bStarted")).toBool(false);
    step.channel = object.value(QStringLiteral("channel")).toInt(0);
    step.runTimeMs = timeFromObject(object, QStringLiteral("runTime"));
    step.waitTimeMs = timeFromObject(object, QStringLiteral("waitTime"));
    step.value = float(object.value(QStringLiteral("value")).toDouble(0.0));
    step.seqName = object.value(QStringLiteral("seqName")).toString();
    return step;
}

} // namespace

QByteArray toJson(const SequenceList& sequences)
{
    QJsonArray sequenceArray;
    for (const SeqChannelList& steps : sequences) {
        QJsonArray stepArray;
        for (const SeqChannelItem& step : steps)
            stepArray.append(stepToObject(step));
        sequenceArray.append(stepArray);
    }
    return QJsonDocument(sequenceArray).toJson();
}

std::optional<SequenceList> fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isNull() || !document.isArray())
        return std::nullopt;

    SequenceList sequences;
    for (const QJsonValue& sequenceValue : document.array()) {
        SeqChannelList steps;
        for (const QJsonValue& stepValue : sequenceValue.toArray())
            steps.append(stepFromObject(stepValue.toObject()));
        sequences.append(steps);
    }
    return sequences;
}

} // namespace SequenceJson
