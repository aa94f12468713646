#include "RunLogText.h"

#include "RunTimeStamp.h"

#include <QCoreApplication>

namespace RunLogText {

QString channelLine(int channel, const QString& what)
{
    return runTimeStamp() + QStringLiteral(" : Channel:") + QString::number(channel) + what;
}

QString switchedOn(float value)
{
    return QStringLiteral(" open, current value:") + QString::number(value, 'g', 6);
}

QString plannedSuffix(qint64 dueMs, double latenessMs)
{
    return QCoreApplication::translate("RunLogText", " (+%1 s, %2 ms late)")
        .arg(double(dueMs) / 1000.0, 0, 'f', 3)
        .arg(latenessMs, 0, 'f', 1);
}

QString stoppedSuffix()
{
    return QCoreApplication::translate("RunLogText", " (run stopped)");
}

QString sequenceSummary(const QString& seqName, int stepsDone, const RunLateness& lateness)
{
    return runTimeStamp() + QStringLiteral(" : ")
        + QCoreApplication::translate("RunLogText",
                                      "Sequence %1 done: %2 steps carried out, lateness median "
                                      "%3 ms, largest %4 ms")
              .arg(seqName)
              .arg(stepsDone)
              .arg(lateness.medianMs(), 0, 'f', 1)
              .arg(lateness.largestMs(), 0, 'f', 1);
}

} // namespace RunLogText
