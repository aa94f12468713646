/*
 * Decides whether steps can be carried out and words the first obstacle for the operator; an empty
 * string means there is none. A step is checked for channel, intensity, wait time and run time in
 * that order, and the first failure ends the check. A run adds two conditions: a connected board,
 * tested first, and at least one used step, known only after the loop.
 */
#include "RunCheck.h"

#include "BoardKinds.h"

#include <QCoreApplication>

namespace {

const qint64 MaxStepTimeMs = 86400 * MsPerSecond;

QString secondsText(qint64 ms)
{
    // Ten digits keep the milliseconds: 86400001 ms reads 86400.001, where the default six would
    // show 86400, the limit itself.
    return QString::number(double(ms) / double(MsPerSecond), 'g', 10);
}

QString timeProblem(const char* what, qint64 ms)
{
    if (ms >= 0 && ms <= MaxStepTimeMs)
        return QString();
    return QCoreApplication::translate("RunCheck", "%1 %2 s 不在 0–%3 s 之内")
        .arg(QCoreApplication::translate("RunCheck", what), secondsText(ms),
             secondsText(MaxStepTimeMs));
}

} // namespace

QString stepProblem(const SeqChannelItem& step, const RunBoard& board)
{
    const int maxChannels = mostChannelsOfAnyKind();
    // The widest range of any board applies only while none is connected; otherwise the board's
    // own count decides below.
    if (step.channel < 1 || (board.channelCount <= 0 && step.channel > maxChannels))
        return QCoreApplication::translate("RunCheck", "通道 %1 不在 1–%2 之内")
            .arg(step.channel)
            .arg(maxChannels);
    if (board.channelCount > 0 && step.channel > board.channelCount)
        return QCoreApplication::translate("RunCheck", "板卡无通道 %1").arg(step.channel);
    const double maxPercent = mostIntensityPercentOfAnyKind();
    // Negated so that NaN, which fails both comparisons, is refused too.
    if (!(step.value >= 0.0f && step.value <= maxPercent))
        return QCoreApplication::translate("RunCheck", "光强 %1 不在 0–%2 之内")
            .arg(double(step.value), 0, 'g', 6)
            .arg(maxPercent, 0, 'g', 6);
    QString waitProblem = timeProblem(QT_TRANSLATE_NOOP("RunCheck", "等待时间"), step.waitTimeMs);
    if (!waitProblem.isEmpty())
        return waitProblem;
    return timeProblem(QT_TRANSLATE_NOOP("RunCheck", "持续时间"), step.runTimeMs);
}

QString runRefusal(const SequenceList& sequences, const RunBoard& board)
{
    if (board.channelCount <= 0)
        return QCoreApplication::translate("RunCheck", "未连接板卡");
    bool switches = false;
    for (int index = 0; index < sequences.size(); ++index) {
        const SeqChannelList& steps = sequences.at(index);
        for (int stepIndex = 0; stepIndex < steps.size(); ++stepIndex) {
            const SeqChannelItem& step = steps.at(stepIndex);
            // An unused step may hold values out of range without blocking the run, but still
            // counts in the step number reported.
            if (!step.bUse)
                continue;
            switches = true;
            const QString problem = stepProblem(step, board);
            if (problem.isEmpty())
                continue;
            const QString name = steps.first().seqName.isEmpty() ? QString::number(index + 1)
                                                                 : steps.first().seqName;
            return QCoreApplication::translate("RunCheck", "序列“%1”第 %2 步：%3")
                .arg(name)
                .arg(stepIndex + 1)
                .arg(problem);
        }
    }
    return switches ? QString()
                    : QCoreApplication::translate("RunCheck", "没有要切换的通道：每一步都未使用");
}
