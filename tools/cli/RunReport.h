// The planned-against-actual account of a run: every switch the run engine
// plans for the sequence file, matched with the run-log lines that report it.
#pragma once

#include "SeqChannelItem.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <optional>

struct ReportedSwitch {
    int pass = 1;
    int sequence = 0; // index in the file
    QString sequenceName;
    int channel = 0;
    bool on = false;
    qint64 plannedMs = 0; // from the start of its sequence
    // StopOff: switched off by the run's stop (or another end), before it was due.
    enum class Outcome { Pending, Done, Failed, StopOff } outcome = Outcome::Pending;
    QString loggedAt; // the run log's time stamp
    QString lateness; // as the run log says it, e.g. "0.8 ms late"; empty when it says none
};

// What one run-log line says about a switch.
struct LoggedSwitch {
    int channel = 0;
    bool on = false;
    bool failed = false;
    QString loggedAt;
    // From "(+1.000 s, 0.8 ms late)"; absent when the line has no such end.
    std::optional<qint64> plannedMs;
    QString lateness;
    // Another ending, such as a stop's "(run stopped)": no planned switch.
    bool unplanned = false;
};

// Reads "<time stamp> : Channel:3 open, current value:30", "... close",
// "... open failed" and "... close failed", each perhaps ending in
// "(+1.000 s, 0.8 ms late)" or another remark in brackets; nothing for any
// other line.
std::optional<LoggedSwitch> parseRunLogLine(const QString& line);

// The run log's local time stamp "2026-01-02 10:00:01.500" as ISO 8601 UTC
// ("2026-01-02T09:00:01.500Z" an hour east of Greenwich); other texts as they are.
QString utcTimeStamp(const QString& loggedAt);
// "0.8 ms late" as 0.8; nothing for a text without milliseconds.
std::optional<double> latenessMs(const QString& lateness);

class RunReport {
public:
    // The switches of each sequence as the run engine plans them.
    RunReport(const SequenceList& sequences, int passes);
    // Plans one more pass, for a run that goes on until it is stopped.
    void addPass();
    int passes() const { return m_passes; }

    // Marks the first pending switch the line reports.
    void record(const LoggedSwitch& logged);
    int total() const { return m_switches.size(); }
    int carriedOut() const;
    bool allCarriedOut() const { return carriedOut() == total(); }
    // A table with one row per switch, for a terminal.
    QString table() const;
    QJsonObject json() const;

private:
    SequenceList m_sequences;
    int m_passes = 0;
    QVector<ReportedSwitch> m_switches;
};
