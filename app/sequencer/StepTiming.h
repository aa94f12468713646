#pragma once

#include "SeqChannelItem.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

inline qint64 switchOnDueMs(const SeqChannelItem& step)
{
    return step.waitTimeMs;
}

inline qint64 switchOffDueMs(const SeqChannelItem& step)
{
    return step.waitTimeMs + step.runTimeMs;
}

// Polls the steps of one sequence from its start and fires every used step,
// once, when its due time has come and ready(step index) allows it, marking
// it in firedFlag. Returns true when every used step has fired, false when
// keepRunning was cleared first. Polling, not a timer, so that a step fires
// within one short pass of its due time.
template <typename Ready, typename Fire>
bool fireStepsWhenDue(const std::atomic<bool>& keepRunning, SeqChannelList& steps,
                      bool SeqChannelItem::*firedFlag, qint64 (*dueMs)(const SeqChannelItem&),
                      Ready ready, Fire fire)
{
    constexpr unsigned long passPauseUs = 5;
    QElapsedTimer elapsed;
    elapsed.start();
    while (keepRunning) {
        bool firePending = false;
        for (int index = 0; index < steps.size(); ++index) {
            SeqChannelItem& step = steps[index];
            if (!(step.*firedFlag) && step.bUse && elapsed.elapsed() >= dueMs(step)
                && ready(index)) {
                fire(index, step);
                step.*firedFlag = true;
            }
            firePending = firePending || (step.bUse && !(step.*firedFlag));
        }
        if (!firePending)
            return true;
        QThread::usleep(passPauseUs);
    }
    return false;
}
