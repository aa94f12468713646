/*
 * Holds one constant row per board type and answers lookups and limits from those rows. The
 * pointers and references handed out lead into the table, so they stay valid while the program
 * runs and must not be deleted.
 */
#include "BoardKinds.h"

#include "LaserBoard.h"
#include "ZevErive.h"

#include <algorithm>

namespace {

template <typename Board>
std::unique_ptr<CBaseBoard> makeBoard()
{
    return std::make_unique<Board>();
}

// Intensity to 100.0 %, duty 0 to 100 %, period 1 to 10000 ms: a period below 1 ms is refused
// here and by the LED board's module alike.
const BoardKind Kinds[] = {
    {LedBoardType, "LedControlDevice", "ZEVErive", "ZEVErive", false, true, 1, 8, 1000, 0, 100, 1,
     10000, makeBoard<ZevErive>},
    {LaserBoardType, "DarovAzovavaDevice", "DarovAzovava", "DarovAzovava", true, false, 1, 8, 1000,
     0, 0, 0, 0, makeBoard<LaserBoard>},
};

} // namespace

bool BoardKind::takesDuty(int percent) const
{
    // The flag is needed besides the range: the laser row's limits are 0 to 0, so a duty of 0
    // would otherwise pass.
    return hasPulseWidth && percent >= minDutyPercent && percent <= maxDutyPercent;
}

bool BoardKind::takesPeriod(int ms) const
{
    return hasPulseWidth && ms >= minPeriodMs && ms <= maxPeriodMs;
}

const BoardKind* boardKind(int type)
{
    for (const BoardKind& kind : Kinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

const BoardKind& pulseWidthKind()
{
    // The table must keep at least one row with a pulse width, as the result is dereferenced
    // directly; the first such row counts.
    return *std::find_if(std::begin(Kinds), std::end(Kinds),
                         [](const BoardKind& kind) { return kind.hasPulseWidth; });
}

int mostChannelsOfAnyKind()
{
    int most = 0;
    for (const BoardKind& kind : Kinds)
        most = std::max(most, kind.maxChannels);
    return most;
}

double mostIntensityPercentOfAnyKind()
{
    int mostTenths = 0;
    for (const BoardKind& kind : Kinds)
        mostTenths = std::max(mostTenths, kind.maxIntensityTenths);
    return mostTenths / 10.0;
}
