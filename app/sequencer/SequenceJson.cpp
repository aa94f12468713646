#include "SequenceJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SequenceJson {
namespace {

QJsonObject stepToObject(const SeqChannelItem& step)
{
    QJsonObject object;
    object.insert(QStringLiteral("bUse"), step.bUse);
    object.insert(QStringLiteral("bFinished"), step.bFinished);
    object.insert(QStringLiteral("bStarted"), step.bStarted);
    object.insert(QStringLiteral("channel"), step.channel);
    object.insert(QStringLiteral("runTime"), step.runTime);
    object.insert(QStringLiteral("waitTime"), step.waitTime);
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
    step.runTime = object.value(QStringLiteral("runTime")).toInt(0);
    step.waitTime = object.value(QStringLiteral("waitTime")).toInt(0);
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
