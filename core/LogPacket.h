// One log entry travels as packets of at most 127 characters, each carrying
// the entry's metadata and how it continues the previous packet.
#pragma once

#include "Logger.h"

#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace zr {
namespace logging {

struct LoggerData {
    const char* loggerName;
};

struct EntryData {
    LogLevel level;
};

struct StampData {
    int64_t wallClockTicks100ns;
    std::thread::id threadId;

    static StampData now();
};

struct GenericMetadata {
    LoggerData logger;
    EntryData entry;
    StampData stamp;
};

enum PacketState : int { FirstPacket = 0, AfterLineBreak = 1, AfterFullPacket = 2 };

constexpr std::size_t PacketTextSize = 128;

struct Packet {
    // Filled by appendPackets; left uninitialised so a packet costs no clearing.
    Packet() {}

    GenericMetadata metadata;
    PacketState state;
    char text[PacketTextSize];
};

using GenericPacketArray = std::vector<Packet>;

// Cuts the text at line breaks ("\r\n", "\r", "\n", not copied) and where a
// packet is full; drops trailing empty packets but always leaves one.
void appendPackets(GenericPacketArray& packets, const GenericMetadata& metadata,
                   std::string_view text);

} // namespace logging
} // namespace zr
