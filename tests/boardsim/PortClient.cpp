/*
 * Opens a terminal device in raw, non-blocking mode and exchanges line-feed-terminated text with
 * it. Waiting is done by poll against a deadline, so a silent peer costs the timeout and no more.
 */
#include "PortClient.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PortClient::PortClient(const std::string& path)
{
    // O_NOCTTY keeps the port from becoming the process's controlling terminal, which could bring
    // signals when it hangs up.
    m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (m_fd >= 0 && tcgetattr(m_fd, &settings) == 0) {
        // Without raw mode the terminal would echo bytes and translate line ends, so exact
        // comparisons would fail.
        cfmakeraw(&settings);
        tcsetattr(m_fd, TCSANOW, &settings);
    }
}

PortClient::~PortClient()
{
    if (m_fd >= 0)
        close(m_fd);
}

void PortClient::send(const std::string& line)
{
    const std::string bytes = line + "\n";
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A write may take only part of the bytes; a full buffer or an interruption is retried,
        // other errors end the sending silently.
        const ssize_t written = write(m_fd, bytes.data() + sent, bytes.size() - sent);
        if (written > 0)
            sent += static_cast<std::size_t>(written);
        else if (written < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

std::string PortClient::receiveLines(int count, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::string received;
    auto lineFeeds = [&] {
        int found = 0;
        for (char c : received)
            found += c == '\n';
        return found;
    };
    while (lineFeeds() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd{m_fd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0 || (fd.revents & POLLIN) == 0)
            break;
        char chunk[4096];
        const ssize_t got = read(m_fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        // A chunk can hold more lines than asked for, and they are all returned.
        received.append(chunk, static_cast<std::size_t>(got));
    }
    return received;
}

PortClient::HangUp PortClient::probeHangUp()
{
    pollfd fd{m_fd, POLLIN, 0};
    poll(&fd, 1, 1000);
    char byte;
    const ssize_t got = read(m_fd, &byte, 1);
    return {(fd.revents & POLLHUP) != 0, got < 0 ? errno : 0};
}
