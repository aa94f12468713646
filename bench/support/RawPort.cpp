/*
 * Opens a serial port raw and counts newlines to tell when an answer is complete.
 */
#include "RawPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace benchsupport {
namespace {

// Limits each wait for more bytes, not the whole answer.
constexpr int AnswerTimeoutMs = 500;

} // namespace

RawPort::RawPort(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY))
{
    termios settings{};
    if (m_fd < 0 || tcgetattr(m_fd, &settings) != 0)
        return;
    // Raw mode turns off echo, line editing and newline translation, so bytes pass unchanged.
    cfmakeraw(&settings);
    cfsetspeed(&settings, B115200);
    m_ok = tcsetattr(m_fd, TCSANOW, &settings) == 0;
}

RawPort::~RawPort()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool RawPort::exchange(const std::string& request, int answerLines)
{
    if (write(m_fd, request.data(), request.size()) != ssize_t(request.size()))
        return false;
    for (int lines = 0; lines < answerLines;) {
        pollfd ready{m_fd, POLLIN, 0};
        if (poll(&ready, 1, AnswerTimeoutMs) <= 0)
            return false;
        char chunk[256];
        const ssize_t count = read(m_fd, chunk, sizeof chunk);
        if (count <= 0)
            return false;
        // One read may hold part of a line or several lines, so newlines are counted, not reads.
        lines += int(std::count(chunk, chunk + count, '\n'));
    }
    return true;
}

} // namespace benchsupport
