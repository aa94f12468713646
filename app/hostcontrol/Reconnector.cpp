#include "Reconnector.h"
#include "LogCategories.h"

#include <utility>

namespace {

const int ReconnectIntervalMs = 2000;

} // namespace

Reconnector::Reconnector(std::function<bool()> attempt, std::function<bool()> held, QObject* parent)
    : QObject(parent),
      m_attempt(std::move(attempt)),
      m_held(std::move(held))
{
    m_timer.setInterval(ReconnectIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Reconnector::tryOnce);
}

void Reconnector::boardLost(const QString& port)
{
    m_port = port;
    m_outage.start();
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
    if (!m_attempt())
        return;
    qCInfo(lucivoHostControl).noquote()
        << QStringLiteral("Board on %1 back after %2 ms").arg(m_port).arg(m_outage.elapsed());
    m_timer.stop();
    emit boardBack(m_port);
}
