/*
 * Runs an outage on one timer: a loss starts it, each tick makes one attempt through the given
 * callback, and success or a cancel stops it. Failed attempts are counted over the whole outage.
 */
#include "Reconnector.h"
#include "LogCategories.h"

#include <utility>

namespace {

const int ReconnectIntervalMs = 2000;

} // namespace

Reconnector::Reconnector(std::function<std::optional<QString>()> attempt,
                         std::function<bool()> held, QObject* parent, int summaryIntervalMs)
    : QObject(parent),
      m_attempt(std::move(attempt)),
      m_held(std::move(held)),
      m_summaryIntervalMs(summaryIntervalMs)
{
    m_timer.setInterval(ReconnectIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Reconnector::tryOnce);
}

void Reconnector::boardLost(const QString& port)
{
    m_port = port;
    m_outage.start();
    m_sinceSummary.start();
    m_failedAttempts = 0;
    // A loss reported during an outage starts the count, the clocks and the interval afresh.
    m_timer.start();
}

void Reconnector::cancel()
{
    m_timer.stop();
}

void Reconnector::tryOnce()
{
    // The run's executor is the board's one caller until the run has ended.
    if (m_held())
        return;
    qCDebug(lucivoHostControl) << "reconnecting to" << m_port;
    if (const std::optional<QString> cause = m_attempt()) {
        ++m_failedAttempts;
        qCDebug(lucivoHostControl).noquote() << "not back:" << *cause;
        // Checked only after a failed attempt, so the summary comes with the first failure at or
        // past the interval, and none comes while a run holds the board.
        if (m_sinceSummary.elapsed() >= m_summaryIntervalMs) {
            m_sinceSummary.restart();
            qCInfo(lucivoHostControl).noquote()
                << QStringLiteral("仍在重新连接：%1 次尝试，最后原因 %2")
                       .arg(m_failedAttempts)
                       .arg(*cause);
        }
        return;
    }
    qCInfo(lucivoHostControl).noquote()
        << QStringLiteral("Board on %1 back after %2 ms").arg(m_port).arg(m_outage.elapsed());
    // Stopped before the signal, so that a slot reporting a new loss leaves the timer running.
    m_timer.stop();
    emit boardBack(m_port);
}
