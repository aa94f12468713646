// The laser control board: no pulse width, no control mode.
#pragma once

#include "CBaseBoard.h"

class LaserBoard : public CBaseBoard {
public:
    LaserBoard();

    // Each returns false and touches no property.
    bool setChannelDuty(int channel, int duty) override;
    bool setChannelDutyPeriod(int channel, int period) override;
    bool setDutyEnable(int channel, bool enable, int duty, int period) override;
    bool setContolMode(int mode) override;
};
