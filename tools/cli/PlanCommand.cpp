/*
 * Reads a sequence file, plans its run and prints the planned switches in the plan's order, as
 * JSON lines or as a table. A refused file ends the command before anything reaches out. The table
 * has a heading and a closing total, which the JSON form leaves out so that each of its lines is a
 * switch.
 */
#include "PlanCommand.h"

#include "CliOutput.h"
#include "IntensityTenths.h"
#include "RunPlan.h"
#include "SequenceFile.h"

#include <QJsonObject>

namespace {

// The name is taken from the first step; a sequence without steps has none to give.
QString sequenceName(const SeqChannelList& steps)
{
    return steps.isEmpty() ? QString() : steps.first().seqName;
}

} // namespace

int printPlan(const QString& file, bool json, QTextStream& out, QTextStream& err)
{
    QString reason;
    const std::optional<SequenceJson::Content> content = SequenceFile::read(file, reason);
    if (!content) {
        err << "lucivo-cli: " << reason << '\n';
        return 1;
    }
    const SequenceList& sequences = content->sequences;
    const PlannedRun run = planRun(sequences);
    if (!json)
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(QStringLiteral("sequence"), -16)
                   .arg(QStringLiteral("step"), 4)
                   .arg(QStringLiteral("channel"), 7)
                   .arg(QStringLiteral("switch"), -6)
                   .arg(QStringLiteral("at (s)"), 10)
                   .arg(QStringLiteral("intensity"), 9);
    for (const RunSwitch& planned : run.switches) {
        const QString name = sequenceName(sequences.at(planned.sequence));
        // The plan counts steps from 0, the output from 1.
        const int step = planned.planned.step + 1;
        const QString which = planned.planned.bOpen ? QStringLiteral("on") : QStringLiteral("off");
        // As the board takes it: to its tenths.
        long long tenths = 0;
        ZR::tenthsOfPercent(double(planned.planned.value), tenths);
        const double intensity = ZR::percentOfTenths(tenths);
        if (json) {
            // Times stay in milliseconds here: a switch at 1500 gives at_ms 1500, where the table
            // shows 1.500.
            out << jsonLine({{"sequence", name},
                             {"step", step},
                             {"channel", planned.planned.channel},
                             {"switch", which},
                             {"at_ms", double(planned.atMs)},
                             {"intensity", intensity}})
                << '\n';
            continue;
        }
        // The widths repeat those of the heading. A negative width pads on the right, and a name
        // longer than 16 characters is not cut but pushes its row along.
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(name, -16)
                   .arg(step, 4)
                   .arg(planned.planned.channel, 7)
                   .arg(which, -6)
                   .arg(double(planned.atMs) / 1000.0, 10, 'f', 3)
                   .arg(QString::number(intensity, 'f', 1) + QLatin1Char('%'), 9);
    }
    if (!json)
        out << QStringLiteral("%1 switches over %2 s\n")
                   .arg(run.switches.size())
                   .arg(double(run.lengthMs) / 1000.0, 0, 'f', 3);
    return 0;
}
