#include "EditorSequences.h"

#include <QVariantMap>

QVariantList editorSequences(const SequenceList& sequences)
{
    QVariantList shown;
    shown.reserve(sequences.size());
    for (const SeqChannelList& sequence : sequences) {
        QVariantList steps;
        steps.reserve(sequence.size());
        for (const SeqChannelItem& step : sequence) {
            steps.append(QVariantMap{{QStringLiteral("subChannel"), step.channel},
                                     {QStringLiteral("subUse"), step.bUse},
                                     {QStringLiteral("subValue"), double(step.value)},
                                     {QStringLiteral("subRunTime"), step.runTimeMs / 1000.0},
                                     {QStringLiteral("subWaitTime"), step.waitTimeMs / 1000.0}});
        }
        const QString name = sequence.isEmpty() ? QString() : sequence.first().seqName;
        shown.append(
            QVariantMap{{QStringLiteral("seqName"), name}, {QStringLiteral("subNode"), steps}});
    }
    return shown;
}
