/*
 * Emits a switch-on command for each used step once its wait time has passed, and notes each one
 * in a flag that other threads can read.
 */
#include "WaitSeqThread.h"

#include "StepTiming.h"

waitSeqThread::waitSeqThread(QObject* parent) : RunFlagThread(parent)
{
}

void waitSeqThread::setSteps(const SeqChannelList& steps)
{
    m_steps = steps;
    m_switchedOn = std::make_unique<std::atomic<bool>[]>(steps.size());
    for (int index = 0; index < steps.size(); ++index)
        m_switchedOn[index] = false;
}

bool waitSeqThread::hasSwitchedOn(int stepIndex) const
{
    return m_switchedOn[stepIndex];
}

void waitSeqThread::run()
{
    fireStepsWhenDue(
        m_bRun, m_steps, &SeqChannelItem::bStarted, switchOnDueMs, [](int) { return true; },
        [this](int index, const SeqChannelItem& step) {
            emit sigAddCmd(true, false, step.channel, step.value);
            // Set after the emit, so whoever reads true knows the command has gone out.
            m_switchedOn[index] = true;
        });
    m_bRun = false;
}
