#include "LogPacket.h"

#include <chrono>

namespace zr {
namespace logging {

StampData StampData::now()
{
    using Ticks100ns = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration_cast<Ticks100ns>(sinceEpoch).count(),
            std::this_thread::get_id()};
}

void appendPackets(GenericPacketArray& packets, const GenericMetadata& metadata,
                   std::string_view text)
{
    const std::size_t firstPacket = packets.size();
    const std::size_t maxChars = PacketTextSize - 1;
    PacketState state = FirstPacket;
    std::size_t pos = 0;
    do {
        Packet& packet = packets.emplace_back();
        packet.metadata = metadata;
        packet.state = state;
        std::size_t length = 0;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '\r' || c == '\n') {
                ++pos;
                if (c == '\r' && pos < text.size() && text[pos] == '\n')
                    ++pos;
                state = AfterLineBreak;
                break;
            }
            if (length == maxChars) {
                state = AfterFullPacket;
                break;
            }
            packet.text[length++] = c;
            ++pos;
        }
        packet.text[length] = '\0';
    } while (pos < text.size());

    while (packets.size() > firstPacket + 1 && packets.back().text[0] == '\0')
        packets.pop_back();
}

} // namespace logging
} // namespace zr
