/*
 * Stamps log entries and cuts their text into fixed-size packets. Each pass of appendPackets
 * copies one piece, then sets the state that the next packet will carry, so a packet tells how it
 * follows the one before. New packets go behind those already in the array, which are left
 * untouched.
 */
#include "LogPacket.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace zr {
namespace logging {

StampData StampData::now()
{
    using Ticks100ns = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    // Counted in 100 ns ticks, so one second is 10000000; finer fractions are cut off.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration_cast<Ticks100ns>(sinceEpoch).count(), std::this_thread::get_id()};
}

namespace {

// The first "\r" or "\n" among the first length characters, or null.
const char* firstLineBreak(const char* text, std::size_t length)
{
    const void* newline = std::memchr(text, '\n', length);
    const void* carriageReturn = std::memchr(text, '\r', length);
    if (!newline || !carriageReturn)
        return static_cast<const char*>(newline ? newline : carriageReturn);
    return std::min(static_cast<const char*>(newline), static_cast<const char*>(carriageReturn));
}

} // namespace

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
        const char* rest = text.data() + pos;
        // Looks one character past what fits, so a break right after 127 characters is consumed
        // with this packet and does not yield an extra empty one.
        const std::size_t scanned = std::min(text.size() - pos, maxChars + 1);
        const char* lineBreak = firstLineBreak(rest, scanned);
        const std::size_t lineLength =
            lineBreak ? static_cast<std::size_t>(lineBreak - rest) : scanned;
        const std::size_t copied = std::min(lineLength, maxChars);
        std::memcpy(packet.text, rest, copied);
        packet.text[copied] = '\0';
        pos += copied;
        // Only a 128-character scan without a break gets here: 300 unbroken characters become
        // packets of 127, 127 and 46.
        if (copied < lineLength) {
            state = AfterFullPacket;
        } else if (lineBreak) {
            // pos now stands on the break. The size test comes before lineBreak[1] is read, so a
            // "\r" that ends the text counts as one character.
            pos += (lineBreak[0] == '\r' && pos + 1 < text.size() && lineBreak[1] == '\n') ? 2 : 1;
            state = AfterLineBreak;
        }
    } while (pos < text.size());

    // Stops at this entry's first packet, so empty text still yields one packet and earlier
    // entries are never removed.
    while (packets.size() > firstPacket + 1 && packets.back().text[0] == '\0')
        packets.pop_back();
}

} // namespace logging
} // namespace zr
