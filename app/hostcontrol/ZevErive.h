// The LED board: carries out pulse width and the intensity control mode.
#pragma once

#include "CBaseBoard.h"

class ZevErive : public CBaseBoard {
public:
    ZevErive();

    // Duty and period within the board kind's limits (BoardKinds); outside, false and a
    // warning, without any write.
    bool setChannelDuty(int channel, int duty) override;
    bool setChannelDutyPeriod(int channel, int period) override;
    // With enable, sends period and duty before switching the output on.
    bool setDutyEnable(int channel, bool enable, int duty, int period) override;
    bool setContolMode(int mode) override;
};
