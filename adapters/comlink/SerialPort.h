// A serial port file descriptor: exclusive open, line settings, writing every
// byte and waiting for input with poll. Knows nothing about lines.
#pragma once

#include "LineSettings.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace comlink {

enum class PortStatus {
    Ok,
    InUse, // another program or device holds the port
    NotATerminal, // the path is no serial port
    Refused, // the driver did not take the line settings
    TimedOut,
    HungUp, // the device went away (unplugged, other side closed)
    Failed, // any other system error; see `error`
};

struct PortResult {
    PortStatus status = PortStatus::Ok;
    int error = 0; // errno where the system gave one

    bool ok() const { return status == PortStatus::Ok; }
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens for exclusive use: TIOCEXCL keeps other opens out (except root's),
    // flock also keeps out root and a second open in this process.
    PortResult open(const std::string& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    PortResult configure(const LineSettings& settings);

    // Every byte, or an error; waits for room at most `timeout` at a time.
    // With a delay, the bytes go one by one with that pause between them.
    PortResult writeAll(const char* bytes, std::size_t count,
                        std::chrono::microseconds delayBetweenChars,
                        std::chrono::milliseconds timeout);

    // Reads what arrives within `timeout` (zero: only what is there), at most
    // `capacity` bytes; TimedOut when nothing came.
    PortResult readSome(char* buffer, std::size_t capacity, std::size_t& count,
                        std::chrono::milliseconds timeout);

    // Drops what the driver has received and not yet handed out.
    void discardInput();

private:
    PortResult waitFor(short events, std::chrono::milliseconds timeout);

    int m_fd = -1;
};

} // namespace comlink
