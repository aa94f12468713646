// The LED board: a multi-channel LED light source on a serial line,
// presented as a shutter device.
#pragma once

#include "CLightBoardBase.h"
#include "ZEVEriveProtocol.h"

#include <string>

class ZEVErive : public CLightBoardBase<ZEVErive> {
public:
    static constexpr const char* DeviceName = "ZEVErive";
    // The LED board ignores how query V went and reports its last known type.
    static constexpr bool FailedTypeReadIsError = false;

    ZEVErive();

    void GetName(char* name) const override;

private:
    friend class CLightBoardBase<ZEVErive>;

    // The board's own form of the all-channel power request.
    static constexpr std::string (*AllChannelPowerRequest)(int) =
        &ZEVEriveProtocol::allChannelPowerRequest;

    void CreateBoardProperties();
    void TraceHandshakeStart();
    void TraceHandshakeFailed();
    // Query B into switchStates.
    bool RefreshSwitchStates();
    const std::string& SwitchStates() const { return m_switchStates; }

    int OnSwitch(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnCurrent(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnSave(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnReceiveTime(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnOutputPeriod(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnOutputDuty(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnOutputEnable(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnControlMode(ZR::PropertyBase* property, ZR::ActionKind kind);

    // The board does not report a receive time; "getReceiveTime" reads this.
    static constexpr int ReceiveTime = 0;

    std::string m_switchStates = "0000";
};
