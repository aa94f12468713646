/*
 * Works out how long a request and its answer occupy the serial line, by letting the simulator
 * answer and counting bytes, and reads the process's CPU time.
 */
#include "BoardWire.h"

#include "AnswerShaping.h"
#include "BoardProtocol.h"

#include <sys/resource.h>

namespace benchsupport {
namespace {

// A start bit, eight data bits and a stop bit.
constexpr long long BitsPerByte8N1 = 10;

// Multiplies before dividing to keep the precision: 12 bytes at 115200 baud give 1041666 ns.
std::chrono::nanoseconds wireTime(std::size_t bytes, unsigned baud)
{
    return std::chrono::nanoseconds(static_cast<long long>(bytes) * BitsPerByte8N1 * 1000000000LL
                                    / baud);
}

std::chrono::nanoseconds toNanoseconds(const timeval& time)
{
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

} // namespace

ExchangeWire exchangeWire(const std::string& requestLine, boardsim::BoardKind board,
                          boardsim::BoardState& state, unsigned baud)
{
    const boardsim::BoardReply reply = boardsim::answerRequest(requestLine, board, state);
    const std::string answer =
        boardsim::answerBytes(reply, boardsim::DataLineOrder::DataFirst, boardsim::Fault::None);
    // The 1 is the terminator, which requestLine lacks.
    return {wireTime(requestLine.size() + 1, baud), wireTime(answer.size(), baud)};
}

std::chrono::nanoseconds processCpuTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return toNanoseconds(usage.ru_utime) + toNanoseconds(usage.ru_stime);
}

} // namespace benchsupport
