/*
 * Opens a pseudo-terminal master, looks up its slave path, then opens the slave as well and puts
 * it in raw mode. The object owns both descriptors until its destructor; a step that throws first
 * closes what is open, as no destructor runs then.
 */
#include "PseudoTerminal.h"
#include "SystemError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace boardsim {

PseudoTerminal::PseudoTerminal()
{
    m_masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_masterFd < 0)
        throwSystemError("posix_openpt");
    char path[PATH_MAX] = {};
    if (grantpt(m_masterFd) != 0 || unlockpt(m_masterFd) != 0
        || ptsname_r(m_masterFd, path, sizeof path) != 0) {
        const int error = errno;
        close(m_masterFd);
        throwSystemError("pseudo-terminal set-up", error);
    }
    m_slavePath = path;
    // The master must not block reads or writes: the board's thread does its waiting in ppoll,
    // where a hang-up or stop can wake it.
    fcntl(m_masterFd, F_SETFL, fcntl(m_masterFd, F_GETFL) | O_NONBLOCK);

    // A board's UART does not echo or translate: raw mode on the slave side.
    m_slaveFd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (m_slaveFd < 0 || tcgetattr(m_slaveFd, &settings) != 0) {
        const int error = errno;
        if (m_slaveFd >= 0)
            close(m_slaveFd);
        close(m_masterFd);
        throwSystemError(m_slavePath, error);
    }
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    tcsetattr(m_slaveFd, TCSANOW, &settings);
}

PseudoTerminal::~PseudoTerminal()
{
    close(m_slaveFd);
    close(m_masterFd);
}

} // namespace boardsim
