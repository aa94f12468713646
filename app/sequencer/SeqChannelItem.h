#pragma once

#include <QString>
#include <QVector>

// One step of a sequence: whether a channel takes part, its intensity, and
// when it is switched on and off, in milliseconds from the sequence start.
struct SeqChannelItem {
    bool bUse = false;
    bool bFinished = false;
    bool bStarted = false;
    int channel = 0;
    // 64 bits, so that long times in whole seconds cannot wrap around.
    qint64 runTimeMs = 0;
    qint64 waitTimeMs = 0;
    float value = 0.0f;
    QString seqName;
};

using SeqChannelList = QVector<SeqChannelItem>;
using SequenceList = QVector<SeqChannelList>;

constexpr qint64 MsPerSecond = 1000;

// Whole seconds, rounded down, as the file's second keys and the getters give them.
inline qint64 wholeSeconds(qint64 ms)
{
    return ms >= 0 ? ms / MsPerSecond : -((-ms + MsPerSecond - 1) / MsPerSecond);
}
