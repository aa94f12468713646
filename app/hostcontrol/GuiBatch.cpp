/*
 * Collects closures under a mutex and runs them through one queued call, with m_bPosted keeping
 * send() from posting another while one is pending.
 */
#include "GuiBatch.h"

GuiBatch::GuiBatch(QObject* parent) : QObject(parent)
{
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
    QMetaObject::invokeMethod(this, &GuiBatch::runNow, Qt::QueuedConnection);
}

void GuiBatch::runNow()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that the work runs unlocked and may itself call add() without deadlock.
        batch.swap(m_pending);
        m_bPosted = false;
    }
    for (const std::function<void()>& work : batch)
        work();
}
