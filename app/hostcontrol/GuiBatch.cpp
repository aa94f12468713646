/*
 * Gathers closures under a mutex and runs them as one batch in the object's thread. m_bPosted
 * stays set while a batch waits, even on the timer, so further sends post nothing.
 */
#include "GuiBatch.h"

GuiBatch::GuiBatch(QObject* parent) : QObject(parent)
{
    m_spacedRun.setSingleShot(true);
    m_spacedRun.setTimerType(Qt::PreciseTimer);
    connect(&m_spacedRun, &QTimer::timeout, this, &GuiBatch::runNow);
}

void GuiBatch::setSpacing(std::chrono::milliseconds spacing)
{
    m_spacing = spacing;
}

void GuiBatch::add(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(std::move(work));
}

void GuiBatch::send()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bPosted || m_pending.empty())
            return;
        m_bPosted = true;
    }
    QMetaObject::invokeMethod(this, &GuiBatch::runWhenSpaced, Qt::QueuedConnection);
}

void GuiBatch::runWhenSpaced()
{
    // With a spacing of 16 ms and 10 ms since the last run, the timer waits 6; the first batch
    // never waits.
    const qint64 waitMs =
        m_sinceLastRun.isValid() ? m_spacing.count() - m_sinceLastRun.elapsed() : 0;
    if (waitMs <= 0)
        runNow();
    else if (!m_spacedRun.isActive())
        m_spacedRun.start(int(waitMs));
}

void GuiBatch::runNow()
{
    m_spacedRun.stop();
    m_sinceLastRun.start();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that work runs unlocked and may itself call add or send.
        batch.swap(m_pending);
        m_bPosted = false;
    }
    for (const std::function<void()>& work : batch)
        work();
}
