/*
 * Builds the list of planned switches pass by pass, then marks entries as run-log lines come in. A
 * line is first parsed into a LoggedSwitch, and record looks for the entry it belongs to by
 * channel, direction and, where the line gives it, planned time. Entries start as Pending, and the
 * table, the JSON and the count are worked out afresh from the same list at each call. A pass has
 * to be added before its lines are recorded, since a line without a matching entry changes
 * nothing.
 */
#include "RunReport.h"

#include "RunPlan.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString outcomeText(ReportedSwitch::Outcome outcome)
{
    switch (outcome) {
    case ReportedSwitch::Outcome::Done:
        return QStringLiteral("done");
    case ReportedSwitch::Outcome::Failed:
        return QStringLiteral("FAILED");
    case ReportedSwitch::Outcome::StopOff:
        return QStringLiteral("off (stop)");
    case ReportedSwitch::Outcome::Pending:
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
    // The first group stops at the first " : Channel:" that lets the rest match and so holds the
    // time stamp. Text between the switch and the bracket, such as ", current value:30", is
    // skipped, and the bracket itself may be missing.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(.*?) : Channel:(\d+) (open|close)( failed)?\b[^(]*(?:\(([^)]*)\))?\s*$)"));
    static const QRegularExpression timing(QStringLiteral(R"(^\+(\d+\.\d+) s, (.*)$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    LoggedSwitch logged;
    logged.loggedAt = match.captured(1);
    logged.channel = match.captured(2).toInt();
    logged.on = match.captured(3) == QLatin1String("open");
    logged.failed = !match.captured(4).isEmpty();
    const QString remark = match.captured(5);
    if (remark.isEmpty())
        return logged;
    // "+1.000 s, 0.8 ms late" splits into the time 1.000 and the lateness "0.8 ms late". A remark
    // of another form marks the line as unplanned.
    const QRegularExpressionMatch planned = timing.match(remark);
    if (!planned.hasMatch()) {
        logged.unplanned = true;
        return logged;
    }
    // Rounded, not cut: a decimal such as 1.001 times 1000 may fall just below the whole number,
    // and record compares milliseconds exactly.
    logged.plannedMs = qRound64(planned.captured(1).toDouble() * 1000.0);
    logged.lateness = planned.captured(2).trimmed();
    return logged;
}

QString utcTimeStamp(const QString& loggedAt)
{
    const QDateTime local =
        QDateTime::fromString(loggedAt, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    // A text that does not parse, the empty one included, comes back unchanged, so table can pass
    // in entries that were never logged.
    return local.isValid() ? local.toUTC().toString(Qt::ISODateWithMs) : loggedAt;
}

std::optional<double> latenessMs(const QString& lateness)
{
    static const QRegularExpression number(QStringLiteral(R"(^(-?\d+(?:\.\d+)?) ms\b)"));
    const QRegularExpressionMatch match = number.match(lateness);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

RunReport::RunReport(const SequenceList& sequences, int passes) : m_sequences(sequences)
{
    for (int pass = 1; pass <= passes; ++pass)
        addPass();
}

void RunReport::addPass()
{
    // Entries are appended by pass, then by sequence, then in the order of the plan. The forward
    // searches in record rely on this to reach an earlier pass before a later one.
    const int pass = ++m_passes;
    for (int index = 0; index < m_sequences.size(); ++index) {
        const SeqChannelList& steps = m_sequences[index];
        const QString name = steps.isEmpty() ? QString() : steps.first().seqName;
        for (const PlannedSwitch& planned : planSequence(steps)) {
            ReportedSwitch entry;
            entry.pass = pass;
            entry.sequence = index;
            entry.sequenceName = name;
            entry.channel = planned.channel;
            entry.on = planned.bOpen;
            entry.plannedMs = planned.dueMs;
            m_switches.append(entry);
        }
    }
}

void RunReport::record(const LoggedSwitch& logged)
{
    // A switch-on is logged before it goes out, and its failure after.
    if (logged.failed && logged.on) {
        // The entry is already Done from the line logged before sending, so the search runs
        // backwards to the latest such switch-on of the channel. It keeps its first time stamp and
        // lateness. If there is none, the failure is matched below like any other line.
        for (auto it = m_switches.rbegin(); it != m_switches.rend(); ++it) {
            if (it->outcome == ReportedSwitch::Outcome::Done && it->channel == logged.channel
                && it->on) {
                it->outcome = ReportedSwitch::Outcome::Failed;
                return;
            }
        }
    }
    // Only a successful switch-off can stand for a planned one here; it takes the channel's first
    // pending switch-off.
    if (logged.unplanned) {
        // An end's switch-off of a lit channel stands for its planned one.
        if (logged.on || logged.failed)
            return;
        for (ReportedSwitch& entry : m_switches) {
            if (entry.outcome == ReportedSwitch::Outcome::Pending && entry.channel == logged.channel
                && !entry.on) {
                entry.outcome = ReportedSwitch::Outcome::StopOff;
                entry.loggedAt = logged.loggedAt;
                return;
            }
        }
        return;
    }
    // With channel 3 due on at 1000 and 5000 ms, a line saying +5.000 s passes over the first
    // entry and marks the second. A line without a time takes the first pending entry of its
    // channel and direction.
    for (ReportedSwitch& entry : m_switches) {
        if (entry.outcome != ReportedSwitch::Outcome::Pending || entry.channel != logged.channel
            || entry.on != logged.on || (logged.plannedMs && *logged.plannedMs != entry.plannedMs))
            continue;
        entry.outcome =
            logged.failed ? ReportedSwitch::Outcome::Failed : ReportedSwitch::Outcome::Done;
        entry.loggedAt = logged.loggedAt;
        entry.lateness = logged.lateness;
        return;
    }
}

int RunReport::carriedOut() const
{
    // Switches turned off by a stop do not count, so a run with such entries is not reported as
    // fully carried out.
    return int(std::count_if(m_switches.begin(), m_switches.end(), [](const ReportedSwitch& entry) {
        return entry.outcome == ReportedSwitch::Outcome::Done;
    }));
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
    for (const ReportedSwitch& entry : m_switches) {
        const QString loggedAt = utcTimeStamp(entry.loggedAt);
        const QString actual = entry.lateness.isEmpty()
            ? loggedAt
            : loggedAt + QStringLiteral(" (") + entry.lateness + QLatin1Char(')');
        // A sequence without a name appears by its place in the file, counted from 1, and an entry
        // without a log line shows a dash.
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
    for (const ReportedSwitch& entry : m_switches) {
        // Every row has the same keys: a missing time stamp or lateness becomes null, so that a
        // script need not test for the key.
        rows.append(QJsonObject{
            {"pass", entry.pass},
            {"sequence", entry.sequenceName},
            {"channel", entry.channel},
            {"switch", entry.on ? "on" : "off"},
            {"planned_ms", entry.plannedMs},
            {"logged_at",
             entry.loggedAt.isEmpty() ? QJsonValue() : QJsonValue(utcTimeStamp(entry.loggedAt))},
            {"lateness_ms",
             latenessMs(entry.lateness) ? QJsonValue(*latenessMs(entry.lateness)) : QJsonValue()},
            {"result", outcomeText(entry.outcome)}});
    }
    return {{"switches", rows},
            {"carried_out", carriedOut()},
            {"total", total()},
            {"ok", allCarriedOut()}};
}
