// Feeds arbitrary request lines to a simulated board: whatever arrives, the
// board keeps its channel count and every value within what a board holds,
// and every answer is whole lines, but for the half-line fault. Input: board kind and
// channel count, then request lines separated by line feeds.
#include "AnswerShaping.h"
#include "BoardProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace boardsim;

namespace {

const Fault Faults[] = {Fault::None,    Fault::Silent,   Fault::Garbage,
                        Fault::DropAck, Fault::HalfLine, Fault::OverlongLine};

bool holdsBoardValues(const BoardState& state, std::size_t channelCount)
{
    if (state.channels.size() != channelCount || state.controlMode < 0 || state.controlMode > 1)
        return false;
    for (const ChannelState& channel : state.channels)
        if (channel.intensityTenths < 0 || channel.intensityTenths > 1000 || channel.duty < 0
            || channel.duty > 1000 || channel.period < 0 || channel.period > 10000)
            return false;
    return true;
}

void checkAnswer(const BoardReply& reply)
{
    if (reply.data && (!reply.accepted || reply.data->empty() || (*reply.data)[0] != '@'))
        std::abort();
    for (const Fault fault : Faults)
        for (const DataLineOrder order : {DataLineOrder::DataFirst, DataLineOrder::AckFirst}) {
            const std::string bytes = answerBytes(reply, order, fault);
            const bool wholeLines = bytes.empty() || bytes.back() == '\n';
            if (fault == Fault::Silent ? !bytes.empty() : wholeLines == (fault == Fault::HalfLine))
                std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const BoardKind board = data[0] & 0x80 ? BoardKind::Laser : BoardKind::Led;
    const std::size_t channelCount = 1 + (data[0] & 0x7f) % 99;
    BoardState state(static_cast<int>(channelCount));
    const std::string requests(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t start = 0; start <= requests.size();) {
        const std::size_t end = std::min(requests.find('\n', start), requests.size());
        const BoardReply reply = answerRequest(requests.substr(start, end - start), board, state);
        checkAnswer(reply);
        if (!holdsBoardValues(state, channelCount))
            std::abort();
        start = end + 1;
    }
    return 0;
}
