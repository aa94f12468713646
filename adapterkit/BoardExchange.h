// The exchanges both light boards run over the port named by their "Port":
// handshake, command (one "@OK" line back) and query (a data line and "@OK"
// in either order). Every exchange purges the port first so that a late
// answer to an earlier request cannot be taken for this one's.
#pragma once

#include "BoardProtocol.h"

#include <cstring>
#include <iostream>
#include <string>

namespace ZR {

// Whether a command exchange prints its request and answer to stdout.
enum class CommandTrace { Silent, Printed };

template <class Device>
class BoardExchange {
public:
    // Device offers the serial helpers of CDeviceBase.
    BoardExchange(const Device& device, const std::string& port) : m_device(device), m_port(port) {}

    bool Handshake() const
    {
        m_device.PurgeSerial(m_port);
        if (!Send(BoardProtocol::HandshakeRequest))
            return false;
        std::string answer;
        return ReadLine(answer) && BoardProtocol::isAcknowledge(answer);
    }

    bool Command(const std::string& request, CommandTrace trace) const
    {
        m_device.PurgeSerial(m_port);
        const bool sent = Send(request);
        if (trace == CommandTrace::Printed)
            std::cout << "RIVIV -SendSerialCommand:" << request << std::endl;
        if (!sent)
            return false;
        std::string answer;
        const bool received = ReadLine(answer);
        if (trace == CommandTrace::Printed)
            std::cout << "RIVIV -GetSerialAnswer:" << answer << std::endl;
        return received && BoardProtocol::isAcknowledge(answer);
    }

    // Both lines are always read: the board may send its data line before
    // or after "@OK".
    bool Query(const std::string& request, std::string& dataLine) const
    {
        m_device.PurgeSerial(m_port);
        if (!Send(request))
            return false;
        std::string firstLine;
        std::string secondLine;
        ReadLine(firstLine);
        ReadLine(secondLine);
        return BoardProtocol::selectDataLine(firstLine, secondLine, dataLine);
    }

private:
    bool Send(const std::string& request) const
    {
        return m_device.SendSerialCommand(m_port, request, BoardProtocol::Terminator) == Ok;
    }

    // A failed read leaves the line empty, never what an earlier read held.
    bool ReadLine(std::string& line) const
    {
        char buffer[BoardProtocol::AnswerLength] = {};
        const bool received = m_device.GetSerialAnswer(m_port, BoardProtocol::AnswerLength, buffer,
                                                       BoardProtocol::Terminator)
            == Ok;
        line = received ? std::string(buffer, strnlen(buffer, sizeof buffer)) : std::string();
        return received;
    }

    const Device& m_device;
    const std::string m_port;
};

} // namespace ZR
