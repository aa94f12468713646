// The exchanges both light boards run over the port named by their "Port":
// handshake, command (one "@OK" line back) and query (a data line and "@OK"
// in either order). Every exchange purges the port first so that a late
// answer to an earlier request cannot be taken for this one's. A failed
// exchange tells the device what went wrong, for the error text of the call.
#pragma once

#include "BoardProtocol.h"

#include <cstring>
#include <string>

namespace ZR {

// Whether a command exchange traces its request and answer to the core log.
enum class CommandTrace { Silent, Traced };

template <class Device>
class BoardExchange {
public:
    // Device offers the serial helpers of CDeviceBase and NoteFailure.
    BoardExchange(const Device& device, const std::string& port) : m_device(device), m_port(port) {}

    bool Handshake() const
    {
        return Command(BoardProtocol::HandshakeRequest, CommandTrace::Silent);
    }

    bool Command(const std::string& request, CommandTrace trace) const
    {
        m_device.PurgeSerial(m_port);
        const bool sent = Send(request);
        if (trace == CommandTrace::Traced)
            m_device.LogMessage("RIVIV -SendSerialCommand:" + request, true);
        if (!sent)
            return false;
        std::string answer;
        const bool received = ReadLine(request, answer);
        if (trace == CommandTrace::Traced)
            m_device.LogMessage("RIVIV -GetSerialAnswer:" + answer, true);
        if (!received)
            return false;
        if (BoardProtocol::isAcknowledge(answer))
            return true;
        Fail("unexpected answer " + BoardProtocol::quoteAnswer(answer), request);
        return false;
    }

    // The board may send its data line before or after "@OK". A first line
    // that did not come makes the pair unusable, so the second is not waited for.
    bool Query(const std::string& request, std::string& dataLine) const
    {
        m_device.PurgeSerial(m_port);
        if (!Send(request))
            return false;
        std::string firstLine;
        std::string secondLine;
        if (!ReadLine(request, firstLine))
            return false;
        const bool secondReceived = ReadLine(request, secondLine);
        if (BoardProtocol::selectDataLine(firstLine, secondLine, dataLine))
            return true;
        if (!secondReceived && BoardProtocol::isDataLine(firstLine))
            Fail("incomplete answer " + BoardProtocol::quoteAnswer(firstLine), request);
        else if (!secondReceived)
            Fail("unexpected answer " + BoardProtocol::quoteAnswer(firstLine), request);
        else
            Fail("unexpected answer " + BoardProtocol::quoteAnswer(firstLine) + " "
                     + BoardProtocol::quoteAnswer(secondLine),
                 request);
        return false;
    }

private:
    bool Send(const std::string& request) const
    {
        if (m_device.SendSerialCommand(m_port, request, BoardProtocol::Terminator) == Ok)
            return true;
        m_device.NoteFailure("cannot send " + BoardProtocol::quoteAnswer(request));
        return false;
    }

    // A failed read leaves the line empty, never what an earlier read held.
    bool ReadLine(const std::string& request, std::string& line) const
    {
        char buffer[BoardProtocol::AnswerLength] = {};
        const bool received = m_device.GetSerialAnswer(m_port, BoardProtocol::AnswerLength, buffer,
                                                       BoardProtocol::Terminator)
            == Ok;
        line = received ? std::string(buffer, strnlen(buffer, sizeof buffer)) : std::string();
        if (!received)
            Fail("no complete answer", request);
        return received;
    }

    void Fail(const std::string& what, const std::string& request) const
    {
        m_device.NoteFailure(what + " to " + BoardProtocol::quoteAnswer(request));
    }

    const Device& m_device;
    const std::string m_port;
};

} // namespace ZR
