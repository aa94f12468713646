/*
 * Picks the lines a reply calls for, then lets the fault decide what is sent of them: the lines
 * whole, cut, without the acknowledgement, replaced by fixed text or not at all.
 */
#include "AnswerShaping.h"

#include <vector>

namespace boardsim {
namespace {

std::vector<std::string> replyLines(const BoardReply& reply, DataLineOrder order)
{
    if (!reply.accepted)
        return {RefusalLine};
    if (!reply.data)
        return {AckLine};
    if (order == DataLineOrder::AckFirst)
        return {AckLine, *reply.data};
    return {*reply.data, AckLine};
}

} // namespace

std::string answerBytes(const BoardReply& reply, DataLineOrder order, Fault fault)
{
    const std::vector<std::string> lines = replyLines(reply, order);
    switch (fault) {
    case Fault::Silent:
        return {};
    case Fault::Garbage:
        return "\x01\xfe#?garbage\x7f\n";
    case Fault::HalfLine:
        // Half is rounded up and sent without a line feed: "@0550" as first line gives 3 of its 5
        // characters, "@05".
        return lines.front().substr(0, (lines.front().size() + 1) / 2);
    case Fault::OverlongLine:
        return std::string(OverlongLineLength, '#') + "\n";
    case Fault::DropAck:
    case Fault::None:
        break;
    }
    std::string bytes;
    // Under DropAck a plain acceptance leaves no bytes.
    for (const std::string& line : lines)
        if (fault != Fault::DropAck || line != AckLine)
            bytes += line + "\n";
    return bytes;
}

} // namespace boardsim
