// A bare client of a simulated board's port: raw termios, lines by poll.
#pragma once

#include <chrono>
#include <string>

class PortClient {
public:
    explicit PortClient(const std::string& path);
    ~PortClient();
    PortClient(const PortClient&) = delete;
    PortClient& operator=(const PortClient&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void send(const std::string& line); // appends "\n"
    // Bytes received until `count` line feeds have arrived or `timeout` passed.
    std::string receiveLines(int count, std::chrono::milliseconds timeout);
    // What the port reports once the board hung up: read()'s errno (0 for EOF)
    // and whether poll saw POLLHUP.
    struct HangUp {
        bool pollHangUp;
        int readErrno;
    };
    HangUp probeHangUp();

private:
    int m_fd = -1;
};
