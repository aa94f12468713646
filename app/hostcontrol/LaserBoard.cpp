/*
 * Binds the base board to the laser kind and answers pulse-width and control-mode calls with a
 * plain false.
 */
#include "LaserBoard.h"

#include "BoardKinds.h"

LaserBoard::LaserBoard() : CBaseBoard(*boardKind(LaserBoardType))
{
}

bool LaserBoard::setChannelDuty(int, int)
{
    return false;
}

bool LaserBoard::setChannelDutyPeriod(int, int)
{
    return false;
}

bool LaserBoard::setDutyEnable(int, bool, int, int)
{
    return false;
}

bool LaserBoard::setContolMode(int)
{
    return false;
}
