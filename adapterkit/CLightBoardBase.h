// What the LED board and the laser control board share: a shutter device on
// a serial port named by "Port", with a current channel ("chnID"), the
// handshake, the channel switch, the intensity read and the board type. A
// board derives from CLightBoardBase<Self> and supplies its name, its other
// properties and the query that refreshes its on/off states.
#pragma once

#include "Action.h"
#include "BoardExchange.h"
#include "CShutterBase.h"
#include "IntensityTenths.h"
#include "NumberText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

template <class Board>
class CLightBoardBase : public CShutterBase<Board> {
public:
    using Member = typename ZR::Action<Board>::Member;

    bool IsBusy() override { return true; }

    // Creates the board's properties once, then shakes hands with the board.
    int Initialize() override
    {
        if (this->IsInitialised())
            return ZR::Ok;
        this->ClearFailure();
        self().CreateBoardProperties();
        self().TraceHandshakeStart();
        if (!Exchange().Handshake()) {
            self().TraceHandshakeFailed();
            return ZR::ErrSerialTimeout;
        }
        this->SetInitialised(true);
        return ZR::Ok;
    }

    // No board traffic; the properties stay.
    int Shutdown() override
    {
        this->SetInitialised(false);
        return ZR::Ok;
    }

    // Switches the current channel; the log line follows the command's
    // success, not the direction.
    int SetOpen(bool open) override
    {
        if (!this->IsInitialised())
            return ZR::ErrNotConnected;
        if (!SwitchChannel(open ? 1 : 0)) {
            this->LogMessage("close led!", false);
            return ZR::ErrUnknown;
        }
        self().RefreshSwitchStates();
        this->LogMessage("open led!", false);
        return ZR::Ok;
    }

    // The boards cannot report their open state.
    int GetOpen(bool&) override
    {
        if (!this->IsInitialised())
            return ZR::ErrNotConnected;
        this->LogMessage("device not support get open status!!!", false);
        return ZR::ErrNotSupported;
    }

    int Pulse(double durationMs) override
    {
        if (!this->IsInitialised())
            return ZR::ErrNotConnected;
        SetOpen(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(pulseWaitMs(durationMs)));
        SetOpen(false);
        return ZR::Ok;
    }

    // "Port": reads give the port in use; writes after initialisation
    // answer 101 and restore it.
    int OnPort(ZR::PropertyBase* property, ZR::ActionKind kind)
    {
        if (kind == ZR::BeforeRead) {
            property->SetFromText(m_port);
        } else if (kind == ZR::AfterWrite) {
            if (this->IsInitialised()) {
                property->SetFromText(m_port);
                return ZR::ErrPortChangeForbidden;
            }
            property->GetAsText(m_port);
        }
        return ZR::Ok;
    }

    // "chnID": the channel later per-channel requests go to; not checked.
    int OnChannel(ZR::PropertyBase* property, ZR::ActionKind kind)
    {
        if (kind == ZR::BeforeRead) {
            property->SetFromInt(m_channel);
        } else if (kind == ZR::AfterWrite) {
            double value = 0.0;
            property->GetAsDouble(value);
            m_channel = ZR::truncateToInt32(value);
        }
        return ZR::Ok;
    }

    // "type": the board type from query V. A board whose FailedTypeReadIsError
    // is false reports its last known type whatever the query gave.
    int OnType(ZR::PropertyBase* property, ZR::ActionKind kind)
    {
        if (kind != ZR::BeforeRead)
            return ZR::Ok;
        std::string dataLine;
        const bool answered = Exchange().Query(ZR::BoardProtocol::typeRequest(), dataLine)
            && ZR::BoardProtocol::parseBoardType(dataLine, m_boardType);
        if (!answered && Board::FailedTypeReadIsError)
            return ZR::ErrUnknown;
        property->SetFromInt(m_boardType);
        return ZR::Ok;
    }

    // "allChannelPower": every channel on (1) or off at once, with the board's
    // own request; 1 when the board does not acknowledge.
    int OnAllChannelPower(ZR::PropertyBase* property, ZR::ActionKind kind)
    {
        if (kind != ZR::AfterWrite)
            return ZR::Ok;
        return Command(Board::AllChannelPowerRequest(WrittenValue(property))) ? ZR::Ok
                                                                              : ZR::ErrUnknown;
    }

    // "switchStates": every channel's on/off state from one query, channel 1
    // first ("1010"), so that a poll cycle asks the board once for all.
    int OnSwitchStates(ZR::PropertyBase* property, ZR::ActionKind kind)
    {
        if (kind != ZR::BeforeRead)
            return ZR::Ok;
        if (!self().RefreshSwitchStates())
            return ZR::ErrUnknown;
        property->SetFromText(self().SwitchStates());
        return ZR::Ok;
    }

protected:
    // Enough significant digits for any tenths the board can give.
    static constexpr int PercentDigits = 12;

    explicit CLightBoardBase(const char* description)
    {
        this->Properties().CreateProperty("Description", description, ZR::StringType, true);
        // Bound to the base: the board part is not built yet.
        this->Properties().CreateProperty(
            "Port", "Port", ZR::StringType, false,
            new ZR::Action<CLightBoardBase>(this, &CLightBoardBase::OnPort), true);
    }

    // Board properties start at "0", writable, not pre-init; one that exists
    // already (a retry after a failed Initialize) stays as it is.
    void CreateBoardProperty(const char* name, ZR::PropertyType type, Member action)
    {
        this->Properties().CreateProperty(name, "0", type, false,
                                          action ? new ZR::Action<Board>(&self(), action) : nullptr,
                                          false);
    }

    // Hooks for boards that trace the handshake; silent by default.
    void TraceHandshakeStart() {}
    void TraceHandshakeFailed() {}

    ZR::BoardExchange<Board> Exchange() const { return ZR::BoardExchange<Board>(self(), m_port); }

    // The written value of a property as the boards read it: an integer.
    static int32_t WrittenValue(const ZR::PropertyBase* property)
    {
        int32_t value = 0;
        property->GetAsInt(value);
        return value;
    }

    bool Command(const std::string& request,
                 ZR::CommandTrace trace = ZR::CommandTrace::Silent) const
    {
        return Exchange().Command(request, trace);
    }

    // A query whose data line holds per-channel states; they stay as they
    // were when the query fails.
    bool QueryStates(const std::string& request, std::string& states) const
    {
        std::string dataLine;
        return Exchange().Query(request, dataLine)
            && ZR::BoardProtocol::parseStates(dataLine, states);
    }

    // Command E for the current channel: on when the value is 1.
    bool SwitchChannel(int value) const
    {
        return Command(ZR::BoardProtocol::switchRequest(m_channel, value));
    }

    // "switch" written: 1 when the board does not acknowledge.
    int WriteSwitch(const ZR::PropertyBase* property) const
    {
        return SwitchChannel(WrittenValue(property)) ? ZR::Ok : ZR::ErrUnknown;
    }

    // "current" read: query R; 3 when it fails, the old value then stays.
    // The value is the board's tenths as a percent.
    int ReadCurrent(ZR::PropertyBase* property)
    {
        std::string dataLine;
        if (!Exchange().Query(ZR::BoardProtocol::currentReadRequest(m_channel), dataLine)
            || !ZR::BoardProtocol::parseIntensity(dataLine, m_currentTenths))
            return ZR::ErrInvalidPropertyValue;
        const double percent = ZR::percentOfTenths(m_currentTenths);
        this->LogMessage("RIVIV ChannelIntensity:" + ZR::formatGeneral(percent, PercentDigits),
                         false);
        property->SetFromDouble(percent);
        return ZR::Ok;
    }

    // The written "current" in percent.
    static double WrittenPercent(const ZR::PropertyBase* property)
    {
        double percent = 0.0;
        property->GetAsDouble(percent);
        return percent;
    }

    // Command W for the current channel with the intensity in tenths of a
    // percent; false, and nothing sent, for a percent no tenths can carry.
    bool WriteCurrent(double percent) const
    {
        long long tenths = 0;
        return ZR::tenthsOfPercent(percent, tenths)
            && Command(ZR::BoardProtocol::currentWriteRequest(m_channel, tenths));
    }

    int Channel() const { return m_channel; }
    int BoardType() const { return m_boardType; }

private:
    Board& self() { return static_cast<Board&>(*this); }
    const Board& self() const { return static_cast<const Board&>(*this); }

    // Nearest millisecond; negative or NaN waits nothing, and the wait is
    // capped so the conversion cannot overflow.
    static int64_t pulseWaitMs(double durationMs)
    {
        if (!(durationMs > 0.0))
            return 0;
        return std::llround(std::min(durationMs, double(std::numeric_limits<int32_t>::max())));
    }

    std::string m_port = "Undefined";
    int m_channel = 0;
    int m_currentTenths = 0;
    int m_boardType = 1;
};
