/*
 * Connects the LED board's named properties to serial requests. The handlers act on AfterWrite by
 * building a request and sending it, and on BeforeRead where there is a value to report; other
 * calls return Ok and leave the property alone. Most requests carry Channel(), so the channel has
 * to be selected before the value is written. Request texts come from ZEVEriveProtocol and the
 * shared BoardProtocol, while sending and the handlers common to both boards are inherited from
 * CLightBoardBase.
 */
#include "ZEVErive.h"

#include "BoardProtocol.h"
#include "ZEVEriveProtocol.h"

using namespace ZR::BoardProtocol;

ZEVErive::ZEVErive() : CLightBoardBase<ZEVErive>("ZEVErive Rotation Mount")
{
}

void ZEVErive::GetName(char* name) const
{
    CopyLimitedString(name, DeviceName);
}

void ZEVErive::CreateBoardProperties()
{
    // The properties whose handlers are not defined below ("chnID", "type", "allChannelPower",
    // "switchStates") use the ones inherited from CLightBoardBase.
    CreateBoardProperty("chnID", ZR::IntegerType, &ZEVErive::OnChannel);
    CreateBoardProperty("switch", ZR::IntegerType, &ZEVErive::OnSwitch);
    CreateBoardProperty("current", ZR::FloatType, &ZEVErive::OnCurrent);
    CreateBoardProperty("save", ZR::StringType, &ZEVErive::OnSave);
    CreateBoardProperty("getReceiveTime", ZR::IntegerType, &ZEVErive::OnReceiveTime);
    CreateBoardProperty("outputPeriod", ZR::IntegerType, &ZEVErive::OnOutputPeriod);
    // A period outside the board's range is refused, not sent as the nearest one.
    Properties()
        .Find("outputPeriod")
        ->SetLimits(ZEVEriveProtocol::MinPeriod, ZEVEriveProtocol::MaxPeriod);
    // No limits are set here: dutyRequest clamps the duty to 0..100 instead.
    CreateBoardProperty("outputDuty", ZR::IntegerType, &ZEVErive::OnOutputDuty);
    CreateBoardProperty("outputEnable", ZR::IntegerType, &ZEVErive::OnOutputEnable);
    CreateBoardProperty("type", ZR::IntegerType, &ZEVErive::OnType);
    CreateBoardProperty("controlMode", ZR::IntegerType, &ZEVErive::OnControlMode);
    CreateBoardProperty("allChannelPower", ZR::IntegerType, &ZEVErive::OnAllChannelPower);
    CreateBoardProperty("switchStates", ZR::StringType, &ZEVErive::OnSwitchStates);
}

void ZEVErive::TraceHandshakeStart()
{
    LogMessage("init LED start to communication", true);
}

void ZEVErive::TraceHandshakeFailed()
{
    LogMessage("init LED failed because communication failure", true);
}

// One query B brings every channel's state, and m_switchStates keeps the whole text for OnSwitch
// and SwitchStates().
bool ZEVErive::RefreshSwitchStates()
{
    return QueryStates(ZEVEriveProtocol::switchStatesRequest(), m_switchStates);
}

int ZEVErive::OnSwitch(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite)
        return WriteSwitch(property);
    if (kind != ZR::BeforeRead)
        return ZR::Ok;
    int state = 0;
    // The order matters: the refresh runs first, so channelState sees the new text, and a failed
    // query ends the test before the old text could be reported as current.
    if (!RefreshSwitchStates() || !channelState(m_switchStates, Channel(), state))
        return ZR::ErrUnknown;
    property->SetFromInt(state);
    return ZR::Ok;
}

int ZEVErive::OnCurrent(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::BeforeRead)
        return ReadCurrent(property);
    // A refused intensity is a failure: a switch-on after it would light
    // the channel at whatever the board held before.
    if (kind == ZR::AfterWrite)
        return WriteCurrent(WrittenPercent(property)) ? ZR::Ok : ZR::ErrUnknown;
    return ZR::Ok;
}

int ZEVErive::OnSave(ZR::PropertyBase*, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite) {
        // Query needs somewhere to put the answer; the text is dropped because a save has no value
        // to report.
        std::string ignoredAnswer;
        Exchange().Query(saveRequest(), ignoredAnswer);
    }
    return ZR::Ok;
}

int ZEVErive::OnReceiveTime(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    // Reports the constant, with no request to the board; a write is accepted and does nothing.
    if (kind == ZR::BeforeRead)
        property->SetFromInt(ReceiveTime);
    return ZR::Ok;
}

// Write only: a read returns Ok without touching the property or asking the board.
int ZEVErive::OnOutputPeriod(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite) {
        const int period = WrittenValue(property);
        LogMessage("period:" + std::to_string(period), true);
        Command(ZEVEriveProtocol::periodRequest(Channel(), period));
    }
    return ZR::Ok;
}

int ZEVErive::OnOutputDuty(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite) {
        const int duty = WrittenValue(property);
        // Logs the value as written, before dutyRequest clamps it: a duty of 150 is logged as 150
        // and sent as 100.
        LogMessage("duty:" + std::to_string(duty), true);
        // BoardType() decides the unit of the duty field, so the same duty goes out as different
        // digits when the type changes.
        Command(ZEVEriveProtocol::dutyRequest(Channel(), duty, BoardType()),
                ZR::CommandTrace::Traced);
    }
    return ZR::Ok;
}

int ZEVErive::OnOutputEnable(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite)
        Command(ZEVEriveProtocol::outputEnableRequest(Channel(), WrittenValue(property)));
    return ZR::Ok;
}

// The one setting here that concerns the whole board: its request carries no channel, so the
// selected channel plays no part.
int ZEVErive::OnControlMode(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite)
        Command(ZEVEriveProtocol::controlModeRequest(WrittenValue(property)));
    return ZR::Ok;
}
