/*
 * Reads the editor's JSON into the sequence list that a timeline is laid out from, turning seconds
 * into whole milliseconds. It does not report errors: text that does not parse gives an empty
 * list, and missing fields give 0, false or an empty name.
 */
#include "TimelineSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// A field the editor has refused is shown as nothing rather than guessed.
qint64 milliseconds(const QJsonValue& seconds)
{
    return secondsToMs(seconds.toDouble(0.0));
}

} // namespace

qint64 secondsToMs(double seconds)
{
    // llround has no defined result for NaN or infinity. Otherwise it rounds to the nearest:
    // 1.2346 s gives 1235 ms.
    return std::isfinite(seconds) ? qint64(std::llround(seconds * 1000.0)) : 0;
}

SequenceList sequencesFromEditorJson(const QByteArray& json)
{
    SequenceList sequences;
    const QJsonArray list = QJsonDocument::fromJson(json).array();
    for (const QJsonValue& sequenceValue : list) {
        const QJsonObject sequence = sequenceValue.toObject();
        const QString name = sequence.value(QStringLiteral("seqName")).toString();
        SeqChannelList steps;
        for (const QJsonValue& stepValue : sequence.value(QStringLiteral("subNode")).toArray()) {
            const QJsonObject step = stepValue.toObject();
            SeqChannelItem item;
            item.seqName = name;
            item.channel = step.value(QStringLiteral("subChannel")).toInt();
            item.bUse = step.value(QStringLiteral("subUse")).toBool();
            item.value = float(step.value(QStringLiteral("subValue")).toDouble());
            item.runTimeMs = milliseconds(step.value(QStringLiteral("subRunTime")));
            item.waitTimeMs = milliseconds(step.value(QStringLiteral("subWaitTime")));
            steps.append(item);
        }
        // A sequence without steps is kept, so that indexes match the editor's list.
        sequences.append(steps);
    }
    return sequences;
}
