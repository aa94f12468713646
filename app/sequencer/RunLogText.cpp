/*
 * Builds the texts that tell of a run's switches, its end and its leftovers; the functions only
 * return strings and write to no log themselves. An end goes from endLine through endText, which
 * picks the wording by reason and lets switchOffs add the channels, and then through stamped. The
 * time stamp is read while the line is built, so a line made late carries the later time.
 */
#include "RunLogText.h"

#include "RunTimeStamp.h"

#include <QCoreApplication>

namespace RunLogText {
namespace {

// A free function has no class to give a translation context, so it is named here; the direct
// translate calls below use the same one.
QString tr(const char* text)
{
    return QCoreApplication::translate("RunLogText", text);
}

QString channelList(const QList<int>& channels)
{
    QStringList numbers;
    for (int channel : channels)
        numbers.append(QString::number(channel));
    return numbers.join(tr("、"));
}

// ", channels 1, 2 switched off" and what stayed lit, after the reason.
QString switchOffs(const RunEnd& end, const QList<int>& leftLit)
{
    QString text;
    if (!end.switchedOff.isEmpty())
        text += tr("，已关闭通道 %1").arg(channelList(end.switchedOff));
    if (leftLit.isEmpty())
        return text;
    // With the board lost, the lit channels are worded as still to be switched off once it is
    // back; for other reasons they are ones that could not be switched off.
    if (end.reason == RunEndReason::BoardLost)
        return text + tr("，板卡恢复后关闭通道 %1").arg(channelList(leftLit));
    return text + tr("，通道 %1 未能关闭").arg(channelList(leftLit));
}

} // namespace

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
    // A switch due at 10000 ms that went out 0.84 ms late gives "+10.000 s, 0.8 ms late".
    return QCoreApplication::translate("RunLogText", " (+%1 s, %2 ms late)")
        .arg(double(dueMs) / 1000.0, 0, 'f', 3)
        .arg(latenessMs, 0, 'f', 1);
}

QString stoppedSuffix()
{
    return tr(" (run stopped)");
}

QString stamped(const QString& text)
{
    return runTimeStamp() + QStringLiteral(" : ") + text;
}

QString switchedOffAtTheBoard(int channel)
{
    return stamped(tr("通道 %1 在运行中被外部关闭").arg(channel));
}

QString endText(const RunEnd& end, const QList<int>& leftLit)
{
    switch (end.reason) {
    case RunEndReason::Completed:
        return tr("运行完成") + switchOffs(end, leftLit);
    case RunEndReason::Stopped:
        return tr("运行已由操作员停止") + switchOffs(end, leftLit);
    case RunEndReason::AllOff:
        return tr("全部关闭：运行已停止") + switchOffs(end, leftLit);
    case RunEndReason::Refused:
        // A refused start tells only its cause; the channel lists are not read.
        return tr("未启动：%1").arg(end.detail);
    case RunEndReason::SwitchFailed:
        return end.detail + tr("；运行中止") + switchOffs(end, leftLit);
    // Both texts go into one arg call, so a percent sign with a digit in the cause is not taken
    // for a place marker.
    case RunEndReason::BoardLost:
        // The cause last: it is long, and the window's line may cut it.
        return tr("板卡断开，运行中止%1：%2").arg(switchOffs(end, leftLit), end.detail);
    }
    // The switch has no default, so a compiler can warn when a new reason has no text.
    return end.detail;
}

QString endLine(const RunEnd& end, const QList<int>& leftLit)
{
    return stamped(endText(end, leftLit));
}

QString leftoversSwitchedOff(const QList<int>& channels)
{
    return tr("板卡恢复：已关闭运行留下的通道 %1").arg(channelList(channels));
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
