// The laser control board: no pulse width, no control mode.
#pragma once

#include "CBaseBoard.h"

class LaserBoard : public CBaseBoard {
public:
    LaserBoard();

    // Its kind has no pulse width, so the mailbox never hands it these;
    // called directly, each returns false and touches no property.
    bool setChannelDuty(int channel, int duty) override;
    bool setChannelDutyPeriod(int channel, int period) override;
    bool setDutyEnable(int channel, bool enable, int duty, int period) override;
    bool setContolMode(int mode) override;
};
