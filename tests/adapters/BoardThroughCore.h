// A board device loaded by the real core from its module, wired to the
// scripted serial port under the label the program uses, with the board's
// replies given per request line:
//   BoardThroughCore board("ZEVErive", "ZEVErive", "ttyLed");
//   board.reply("@AR01", {"@OK", "@0500"});
//   board.initialize();
//   const Outcome read = board.get(1, "current");   // {requests, code, value}
#pragma once

#include "CZRCore.h"
#include "LogCapture.h"
#include "TestSerial.h"

#include <map>
#include <string>
#include <vector>

// What one property call did: the lines it sent (with terminator), the
// device's result code, the value read and the error text the core built.
struct Outcome {
    std::vector<std::string> requests;
    int code = 0;
    std::string value;
    std::string errorMessage;
};

class BoardThroughCore {
public:
    static constexpr const char* PortLabel = "SerialPort_Led4Channel";
    static constexpr const char* BoardLabel = "Board";
    static constexpr const char* BusyWaitMs = "20";

    BoardThroughCore(const char* moduleName, const char* deviceName, const std::string& portName)
        : port(testSerialScript(portName))
    {
        // The boards report busy at all times, so every wait for them, the
        // one of the core's destructor included, lasts the whole time-out.
        core.setProperty("Core", "TimeoutMs", BusyWaitMs);
        port.clear();
        port.setResponder([this](const std::string& request) {
            const auto found = m_replies.find(request);
            return found == m_replies.end() ? std::vector<std::string>() : found->second;
        });
        core.loadDevice(PortLabel, "TestSerial", portName.c_str());
        core.initializeDevice(PortLabel);
        core.loadDevice(BoardLabel, moduleName, deviceName);
        core.setProperty(BoardLabel, "Port", PortLabel);
    }

    // The lines the board answers to a request (without terminator); a
    // request without reply gets none, as from a silent board.
    void reply(const std::string& request, const std::vector<std::string>& lines)
    {
        m_replies[request] = lines;
    }
    void forget(const std::string& request) { m_replies.erase(request); }

    void initialize()
    {
        reply("@ ", {"@OK"});
        core.initializeDevice(BoardLabel);
    }

    // Selects the channel, then writes the property.
    Outcome set(int channel, const std::string& name, const std::string& value)
    {
        core.setProperty(BoardLabel, "chnID", channel);
        return call([&](Outcome&) { core.setProperty(BoardLabel, name.c_str(), value.c_str()); });
    }

    // Selects the channel, then reads the property.
    Outcome get(int channel, const std::string& name)
    {
        core.setProperty(BoardLabel, "chnID", channel);
        return read(name);
    }

    Outcome read(const std::string& name)
    {
        return call(
            [&](Outcome& outcome) { outcome.value = core.getProperty(BoardLabel, name.c_str()); });
    }

    // Lines of the board's own logger.
    std::vector<std::string> boardLog() const
    {
        std::vector<std::string> lines;
        for (const LogEntry& entry : log.find(std::string("dev:") + BoardLabel, ""))
            lines.push_back(entry.text);
        return lines;
    }

    // The board's developer traces (its debug-only lines), each ended by a line feed.
    std::string traces() const
    {
        std::string text;
        for (const LogEntry& entry : log.find(std::string("dev:") + BoardLabel, ""))
            if (entry.level == zr::logging::LogDebug)
                text += entry.text + "\n";
        return text;
    }

    CZRCore core;
    LogCapture log{core};
    TestSerialScript& port;

private:
    template <class Operation>
    Outcome call(Operation operation)
    {
        Outcome outcome;
        const std::size_t sentBefore = port.commands().size();
        try {
            operation(outcome);
        } catch (const CZRError& error) {
            outcome.code = deviceCode(error);
            outcome.errorMessage = error.getFullMessage();
        }
        const std::vector<std::string> sent = port.commands();
        outcome.requests.assign(sent.begin() + sentBefore, sent.end());
        return outcome;
    }

    // The board's failing code comes first in the chain, before what its port said.
    static int deviceCode(const CZRError& error)
    {
        for (const CZRError* level = &error; level; level = level->getCause())
            if (const DeviceFault* fault = level->getDeviceFault())
                return fault->code;
        return -1000;
    }

    std::map<std::string, std::vector<std::string>> m_replies;
};
