// The laser control board: a multi-channel laser source on a serial line,
// presented as a shutter device, with a power and a shutter state per channel.
#pragma once

#include "CLightBoardBase.h"
#include "DarovAzovavaProtocol.h"

#include <string>

class DarovAzovavaBoard : public CLightBoardBase<DarovAzovavaBoard> {
public:
    static constexpr const char* DeviceName = "DarovAzovava";
    static constexpr bool FailedTypeReadIsError = true;

    DarovAzovavaBoard();

    void GetName(char* name) const override;

private:
    friend class CLightBoardBase<DarovAzovavaBoard>;

    // The board's own form of the all-channel power request.
    static constexpr std::string (*AllChannelPowerRequest)(int) =
        &DarovAzovavaProtocol::allChannelPowerRequest;

    void CreateBoardProperties();
    // Query e into powerStates.
    bool RefreshSwitchStates();
    const std::string& SwitchStates() const { return m_powerStates; }

    int OnSwitch(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnCurrent(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnSave(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnHardware(ZR::PropertyBase* property, ZR::ActionKind kind);
    int OnShutter(ZR::PropertyBase* property, ZR::ActionKind kind);
    // "shutterStates": every channel's shutter from one query b, channel 1 first.
    int OnShutterStates(ZR::PropertyBase* property, ZR::ActionKind kind);

    std::string m_powerStates = "0000";
    std::string m_shutterStates = "0000";
};
