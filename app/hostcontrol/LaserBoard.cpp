#include "LaserBoard.h"

LaserBoard::LaserBoard() : CBaseBoard("DarovAzovavaDevice", "DarovAzovava", "DarovAzovava")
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
