/*
 * Runs one terminal through a non-blocking descriptor and reports outcomes as a status with an
 * errno value. A port has to be opened before it is configured, read or written. Reading and
 * writing both wait through waitFor, which turns a silent line into TimedOut and a lost one into
 * HungUp. close sets the descriptor to -1, so closing again does nothing.
 */
#include "SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace comlink {
namespace {

PortResult failure(PortStatus status, int error = 0)
{
    return PortResult{status, error};
}

PortResult systemFailure()
{
    // Must run straight after the failed call, before anything else changes errno.
    const int error = errno;
    // A vanished USB adapter or the closed master of a pseudo-terminal.
    if (error == EIO || error == ENXIO || error == ENODEV)
        return failure(PortStatus::HungUp, error);
    return failure(PortStatus::Failed, error);
}

} // namespace

SerialPort::~SerialPort()
{
    close();
}

PortResult SerialPort::open(const std::string& path)
{
    close();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return failure(PortStatus::Failed, errno);
    // Checked before opening, so that no other kind of file is ever opened.
    if (!S_ISCHR(info.st_mode))
        return failure(PortStatus::NotATerminal);

    // Non-blocking, so opening doesn't wait for a carrier; O_NOCTTY keeps the port from becoming
    // the controlling terminal. EBUSY below is what a terminal marked exclusive by another process
    // gives.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(errno == EBUSY ? PortStatus::InUse : PortStatus::Failed, errno);
    if (!isatty(fd)) {
        ::close(fd);
        return failure(PortStatus::NotATerminal);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(error == EWOULDBLOCK ? PortStatus::InUse : PortStatus::Failed, error);
    }
    // flock holds off only programs that also lock; this flag makes the terminal refuse further
    // ordinary opens.
    ioctl(fd, TIOCEXCL);
    m_fd = fd;
    return {};
}

void SerialPort::close()
{
    if (m_fd < 0)
        return;
    // The exclusive flag belongs to the terminal, not to our descriptor: it
    // would outlive us while anyone else keeps the terminal open.
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

PortResult SerialPort::configure(const LineSettings& settings)
{
    termios wanted{};
    // Starts from the driver's present values, as toTermios changes only part of the structure.
    if (tcgetattr(m_fd, &wanted) != 0)
        return systemFailure();
    if (!toTermios(settings, wanted))
        return failure(PortStatus::Refused, EINVAL);
    if (tcsetattr(m_fd, TCSANOW, &wanted) != 0)
        return failure(errno == EIO ? PortStatus::HungUp : PortStatus::Refused, errno);
    termios actual{};
    if (tcgetattr(m_fd, &actual) != 0)
        return systemFailure();
    if (!termiosMatches(wanted, actual))
        return failure(PortStatus::Refused, EINVAL);
    return {};
}

PortResult SerialPort::waitFor(short events, std::chrono::milliseconds timeout)
{
    for (;;) {
        pollfd request{m_fd, events, 0};
        const int ready = poll(&request, 1, static_cast<int>(timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return systemFailure();
        if (ready == 0)
            return failure(PortStatus::TimedOut);
        // Tested before the hang-up flags, so data left by a lost line can still be read.
        if ((request.revents & events) != 0)
            return {};
        // POLLHUP, POLLERR or POLLNVAL without anything left to read.
        return failure(PortStatus::HungUp, EIO);
    }
}

PortResult SerialPort::writeAll(const char* bytes, std::size_t count,
                                std::chrono::microseconds delayBetweenChars,
                                std::chrono::milliseconds timeout)
{
    // With a delay each write carries one byte and the pause comes between bytes: three bytes, two
    // pauses. Without one, each write offers all that remains.
    const std::size_t step = delayBetweenChars.count() > 0 ? 1 : count;
    std::size_t sent = 0;
    while (sent < count) {
        if (sent > 0 && step == 1)
            std::this_thread::sleep_for(delayBetweenChars);
        const ssize_t written = ::write(m_fd, bytes + sent, std::min(step, count - sent));
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return systemFailure();
        // The timeout covers each wait for room, not the whole write. On failure the first `sent`
        // bytes have already gone out.
        const PortResult room = waitFor(POLLOUT, timeout);
        if (!room.ok())
            return room;
    }
    return {};
}

PortResult SerialPort::readSome(char* buffer, std::size_t capacity, std::size_t& count,
                                std::chrono::milliseconds timeout)
{
    count = 0;
    const PortResult ready = waitFor(POLLIN, timeout);
    if (!ready.ok())
        return ready;
    const ssize_t got = ::read(m_fd, buffer, capacity);
    if (got > 0) {
        count = static_cast<std::size_t>(got);
        return {};
    }
    // poll announced input, so zero bytes means the other end is gone.
    if (got == 0)
        return failure(PortStatus::HungUp, EIO);
    // Nothing was there after all; it counts as a timeout with `count` at 0.
    if (errno == EAGAIN || errno == EINTR)
        return failure(PortStatus::TimedOut);
    return systemFailure();
}

void SerialPort::discardInput()
{
    // Drops only what the driver holds unread; bytes already handed out by readSome are not
    // affected.
    tcflush(m_fd, TCIFLUSH);
}

} // namespace comlink
