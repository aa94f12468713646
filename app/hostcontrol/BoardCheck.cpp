/*
 * Asks a connected board for its channel count and then for channel 1's switch state, and puts the
 * first thing that does not fit the kind into a translated refusal. The count stays in the result
 * even when the board is refused.
 */
#include "BoardCheck.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"
#include "LogCategories.h"

#include <QCoreApplication>

namespace {

QString mismatch(const QString& why)
{
    return QCoreApplication::translate("HostControl", "板卡类型不符：%1").arg(why);
}

} // namespace

BoardCheck checkBoard(CBaseBoard& board, const BoardKind& kind)
{
    BoardCheck check;
    check.channelCount = board.readType();
    qCDebug(lucivoBoard) << "chCount =" << check.channelCount;
    // The switch query goes out only once the count fits. With limits of 1 to 8, a count of 9 is
    // refused here and named to the operator.
    if (check.channelCount == 0) {
        check.refusal = mismatch(QCoreApplication::translate("HostControl", "读不到板卡的通道数"));
    } else if (check.channelCount < kind.minChannels || check.channelCount > kind.maxChannels) {
        check.refusal = mismatch(QCoreApplication::translate("HostControl", "板卡报告 %1 个通道")
                                     .arg(check.channelCount));
    } else if (!board.readSwitchState(1)) {
        // Each kind asks for its switch states in its own words; another
        // board does not answer them.
        check.refusal = mismatch(QString::fromStdString(board.lastFailureForOperator()));
    }
    return check;
}
