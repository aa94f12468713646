/*
 * Connects the laser board's named properties to serial requests. A handler is told by the action
 * kind what is wanted: BeforeRead puts a value into the property, AfterWrite sends the written
 * one, and other kinds return Ok with nothing done. The channel comes from Channel(), so "switch",
 * for instance, acts on whichever channel is selected at that moment. Power and shutter states are
 * kept as one text each for all channels; a query refills the text and channelState picks one
 * channel out of it.
 */
#include "DarovAzovavaBoard.h"

#include "BoardProtocol.h"
#include "DarovAzovavaProtocol.h"

using namespace ZR::BoardProtocol;

DarovAzovavaBoard::DarovAzovavaBoard()
    : CLightBoardBase<DarovAzovavaBoard>("DarovAzovava Rotation Mount")
{
}

void DarovAzovavaBoard::GetName(char* name) const
{
    CopyLimitedString(name, DeviceName);
}

// Handlers not defined below, such as OnChannel and OnType, are inherited from CLightBoardBase.
void DarovAzovavaBoard::CreateBoardProperties()
{
    CreateBoardProperty("chnID", ZR::IntegerType, &DarovAzovavaBoard::OnChannel);
    CreateBoardProperty("switch", ZR::IntegerType, &DarovAzovavaBoard::OnSwitch);
    CreateBoardProperty("current", ZR::FloatType, &DarovAzovavaBoard::OnCurrent);
    CreateBoardProperty("save", ZR::StringType, &DarovAzovavaBoard::OnSave);
    CreateBoardProperty("hardwave", ZR::IntegerType, &DarovAzovavaBoard::OnHardware);
    // A plain stored text: nothing reaches the board.
    CreateBoardProperty("AllSet", ZR::StringType, nullptr);
    CreateBoardProperty("type", ZR::IntegerType, &DarovAzovavaBoard::OnType);
    CreateBoardProperty("shutter", ZR::IntegerType, &DarovAzovavaBoard::OnShutter);
    CreateBoardProperty("allChannelPower", ZR::IntegerType, &DarovAzovavaBoard::OnAllChannelPower);
    CreateBoardProperty("switchStates", ZR::StringType, &DarovAzovavaBoard::OnSwitchStates);
    CreateBoardProperty("shutterStates", ZR::StringType, &DarovAzovavaBoard::OnShutterStates);
}

// Query e has no form for a single channel, so this refreshes all of them and OnSwitch then takes
// its one channel from the text.
bool DarovAzovavaBoard::RefreshSwitchStates()
{
    return QueryStates(DarovAzovavaProtocol::powerStatesRequest(), m_powerStates);
}

int DarovAzovavaBoard::OnSwitch(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite)
        return WriteSwitch(property);
    if (kind != ZR::BeforeRead)
        return ZR::Ok;
    // A board that does not answer must not leave the last state looking fresh.
    if (!RefreshSwitchStates())
        return ZR::ErrUnknown;
    int state = 0;
    // A query can succeed and its text still hold no usable state for the selected channel, so
    // this is tested separately; on failure the property is left unset.
    if (!channelState(m_powerStates, Channel(), state)) {
        LogMessage("get powerSt failed 1", true);
        return ZR::ErrUnknown;
    }
    property->SetFromInt(state);
    return ZR::Ok;
}

int DarovAzovavaBoard::OnCurrent(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::BeforeRead)
        return ReadCurrent(property);
    if (kind != ZR::AfterWrite)
        return ZR::Ok;
    const double percent = WrittenPercent(property);
    LogMessage("currentValue:" + ZR::formatGeneral(percent, PercentDigits), true);
    return WriteCurrent(percent) ? ZR::Ok : ZR::ErrUnknown;
}

int DarovAzovavaBoard::OnSave(ZR::PropertyBase*, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite)
        Command(saveRequest());
    return ZR::Ok;
}

int DarovAzovavaBoard::OnHardware(ZR::PropertyBase*, ZR::ActionKind kind)
{
    if (kind != ZR::BeforeRead)
        return ZR::Ok;
    // The answer to G has no defined format, so the read can only fail.
    std::string unreadAnswer;
    Exchange().Query(DarovAzovavaProtocol::hardwareRequest(), unreadAnswer);
    return ZR::ErrUnknown;
}

int DarovAzovavaBoard::OnShutter(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind == ZR::AfterWrite) {
        // The states are queried again only after Command succeeds, so that m_shutterStates
        // follows the change and a later read needs no query of its own.
        if (Command(DarovAzovavaProtocol::shutterRequest(Channel(), WrittenValue(property))))
            QueryStates(DarovAzovavaProtocol::shutterStatesRequest(), m_shutterStates);
        return ZR::Ok;
    }
    if (kind != ZR::BeforeRead)
        return ZR::Ok;
    int state = 0;
    // Reads the stored text without asking the board: it comes from the last shutter write or read
    // of "shutterStates", and is "0000" before either.
    if (!channelState(m_shutterStates, Channel(), state))
        return ZR::ErrUnknown;
    property->SetFromInt(state);
    return ZR::Ok;
}

int DarovAzovavaBoard::OnShutterStates(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    if (kind != ZR::BeforeRead)
        return ZR::Ok;
    // Fills the same m_shutterStates that OnShutter reads, so reading this property also renews
    // the single-channel value.
    if (!QueryStates(DarovAzovavaProtocol::shutterStatesRequest(), m_shutterStates))
        return ZR::ErrUnknown;
    property->SetFromText(m_shutterStates);
    return ZR::Ok;
}
