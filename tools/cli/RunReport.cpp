#include "RunReport.h"

#include "StepTiming.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

QString outcomeText(PlannedSwitch::Outcome outcome)
{
    switch (outcome) {
    case PlannedSwitch::Outcome::Done:
        return QStringLiteral("done");
    case PlannedSwitch::Outcome::Failed:
        return QStringLiteral("FAILED");
    case PlannedSwitch::Outcome::Pending:
        break;
    }
    return QStringLiteral("not reached");
}

QString secondsText(qint64 ms)
{
    return QStringLiteral("+%1 s").arg(double(ms) / 1000.0, 0, 'f', 3);
}

} // namespace

std::optional<LoggedSwitch> parseRunLogLine(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(.*?) : Channel:(\d+) (open|close)( failed)?\b[^(]*(?:\(([^)]*)\))?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    LoggedSwitch logged;
    logged.loggedAt = match.captured(1);
    logged.channel = match.captured(2).toInt();
    logged.on = match.captured(3) == QLatin1String("open");
    logged.failed = !match.captured(4).isEmpty();
    // "(+1.000 s, 0.8 ms late)": the part after the planned time.
    const QString timing = match.captured(5);
    const int comma = timing.indexOf(QLatin1Char(','));
    if (comma >= 0)
        logged.lateness = timing.mid(comma + 1).trimmed();
    return logged;
}

RunReport::RunReport(const SequenceList& sequences, int passes) : m_sequences(sequences)
{
    for (int pass = 1; pass <= passes; ++pass)
        addPass();
}

void RunReport::addPass()
{
    const int pass = ++m_passes;
    for (int index = 0; index < m_sequences.size(); ++index) {
        QVector<PlannedSwitch> planned;
        for (const SeqChannelItem& step : m_sequences[index]) {
            if (!step.bUse)
                continue;
            for (const bool on : {true, false}) {
                PlannedSwitch entry;
                entry.pass = pass;
                entry.sequence = index;
                entry.sequenceName = step.seqName;
                entry.channel = step.channel;
                entry.on = on;
                entry.plannedMs = on ? switchOnDueMs(step) : switchOffDueMs(step);
                planned.append(entry);
            }
        }
        // A switch-on comes before the switch-off due at the same time.
        std::stable_sort(planned.begin(), planned.end(), [](const auto& a, const auto& b) {
            return std::make_tuple(a.plannedMs, !a.on) < std::make_tuple(b.plannedMs, !b.on);
        });
        m_switches += planned;
    }
}

void RunReport::record(const LoggedSwitch& logged)
{
    // A switch-on is logged before it goes out, and its failure after.
    if (logged.failed && logged.on) {
        for (auto it = m_switches.rbegin(); it != m_switches.rend(); ++it) {
            if (it->outcome == PlannedSwitch::Outcome::Done && it->channel == logged.channel
                && it->on) {
                it->outcome = PlannedSwitch::Outcome::Failed;
                return;
            }
        }
    }
    for (PlannedSwitch& entry : m_switches) {
        if (entry.outcome != PlannedSwitch::Outcome::Pending || entry.channel != logged.channel
            || entry.on != logged.on)
            continue;
        entry.outcome =
            logged.failed ? PlannedSwitch::Outcome::Failed : PlannedSwitch::Outcome::Done;
        entry.loggedAt = logged.loggedAt;
        entry.lateness = logged.lateness;
        return;
    }
}

int RunReport::carriedOut() const
{
    return int(std::count_if(m_switches.begin(), m_switches.end(), [](const PlannedSwitch& entry) {
        return entry.outcome == PlannedSwitch::Outcome::Done;
    }));
}

QVector<int> RunReport::litChannels() const
{
    std::set<int> lit;
    for (const PlannedSwitch& entry : m_switches) {
        if (entry.outcome != PlannedSwitch::Outcome::Done)
            continue;
        if (entry.on)
            lit.insert(entry.channel);
        else
            lit.erase(entry.channel);
    }
    return QVector<int>(lit.begin(), lit.end());
}

QString RunReport::table() const
{
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                       .arg(QStringLiteral("pass"), -5)
                       .arg(QStringLiteral("sequence"), -12)
                       .arg(QStringLiteral("channel"), -8)
                       .arg(QStringLiteral("switch"), -7)
                       .arg(QStringLiteral("planned"), -11)
                       .arg(QStringLiteral("actual"), -40)
                       .arg(QStringLiteral("result"));
    for (const PlannedSwitch& entry : m_switches) {
        const QString actual = entry.lateness.isEmpty()
            ? entry.loggedAt
            : entry.loggedAt + QStringLiteral(" (") + entry.lateness + QLatin1Char(')');
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                    .arg(entry.pass, -5)
                    .arg(entry.sequenceName.isEmpty() ? QString::number(entry.sequence + 1)
                                                      : entry.sequenceName,
                         -12)
                    .arg(entry.channel, -8)
                    .arg(entry.on ? QStringLiteral("on") : QStringLiteral("off"), -7)
                    .arg(secondsText(entry.plannedMs), -11)
                    .arg(actual.isEmpty() ? QStringLiteral("-") : actual, -40)
                    .arg(outcomeText(entry.outcome));
    }
    text += QStringLiteral("%1 of %2 switches carried out\n").arg(carriedOut()).arg(total());
    return text;
}

QJsonObject RunReport::json() const
{
    QJsonArray rows;
    for (const PlannedSwitch& entry : m_switches) {
        rows.append(QJsonObject{{"pass", entry.pass},
                                {"sequence", entry.sequenceName},
                                {"channel", entry.channel},
                                {"switch", entry.on ? "on" : "off"},
                                {"planned_ms", entry.plannedMs},
                                {"logged_at", entry.loggedAt},
                                {"lateness", entry.lateness},
                                {"result", outcomeText(entry.outcome)}});
    }
    return {{"switches", rows},
            {"carried_out", carriedOut()},
            {"total", total()},
            {"ok", allCarriedOut()}};
}
