#include "WaitSeqThread.h"

#include <QElapsedTimer>

waitSeqThread::waitSeqThread(QObject *parent)
    : QThread(parent)
{
}

void waitSeqThread::setSteps(const SeqChannelList &steps)
{
    m_steps = steps;
}

void waitSeqThread::startRun()
{
    m_bRun = true;
    start(QThread::InheritPriority);
}

void waitSeqThread::stopRun()
{
    m_bRun = false;
}

void waitSeqThread::run()
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (m_bRun) {
        bool switchOnPending = false;
        for (SeqChannelItem &step : m_steps) {
            if (!step.bStarted && step.bUse && elapsed.elapsed() >= switchOnDueMs(step)) {
                emit sigAddCmd(true, false, step.channel, step.value);
                step.bStarted = true;
            }
            switchOnPending = switchOnPending || (step.bUse && !step.bStarted);
        }
        if (!switchOnPending)
            m_bRun = false;
        QThread::usleep(5);
    }
}
