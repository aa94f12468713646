#pragma once

#include <QString>
#include <QVector>

// One step of a sequence: whether a channel takes part, its intensity, and
// when it is switched on and off, in whole seconds from the sequence start.
struct SeqChannelItem {
    bool bUse = false;
    bool bFinished = false;
    bool bStarted = false;
    int channel = 0;
    int runTime = 0;
    int waitTime = 0;
    float value = 0.0f;
    QString seqName;
};

using SeqChannelList = QVector<SeqChannelItem>;
using SequenceList = QVector<SeqChannelList>;

// Due times in milliseconds from the start of the sequence. Counted in 64
// bits so that long times cannot wrap around to "due at once".
inline qint64 switchOnDueMs(const SeqChannelItem& step)
{
    return qint64(step.waitTime) * 1000;
}

inline qint64 switchOffDueMs(const SeqChannelItem& step)
{
    return (qint64(step.waitTime) + step.runTime) * 1000;
}
