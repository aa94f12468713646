#include "EditorSequences.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A name as a JSON string, quoted and escaped.
QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray seconds(qint64 ms)
{
    return QByteArray::number(ms / 1000.0, 'g', 15);
}

} // namespace

// Written by hand: building a QJsonObject per step costs several times more
// than the text itself.
QByteArray editorSequencesJson(const SequenceList& sequences)
{
    QByteArray json = "[";
    for (const SeqChannelList& sequence : sequences) {
        if (json.size() > 1)
            json += ',';
        json += "{\"seqName\":";
        json += jsonString(sequence.isEmpty() ? QString() : sequence.first().seqName);
        json += ",\"subNode\":[";
        for (int index = 0; index < sequence.size(); ++index) {
            const SeqChannelItem& step = sequence.at(index);
            if (index > 0)
                json += ',';
            json += "{\"subChannel\":" + QByteArray::number(step.channel);
            json += step.bUse ? ",\"subUse\":true" : ",\"subUse\":false";
            // Nine digits give every float back as it was.
            json += ",\"subValue\":" + QByteArray::number(double(step.value), 'g', 9);
            json += ",\"subRunTime\":" + seconds(step.runTimeMs);
            json += ",\"subWaitTime\":" + seconds(step.waitTimeMs) + '}';
        }
        json += "]}";
    }
    return json + ']';
}
