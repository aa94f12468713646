// One pseudo-terminal pair: the simulator holds the master, clients open the
// slave path like a serial port.
#pragma once

#include <string>

namespace boardsim {

class PseudoTerminal {
public:
    // Throws std::system_error when the system has no pseudo-terminal left.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int masterFd() const { return m_masterFd; }
    const std::string& slavePath() const { return m_slavePath; }

private:
    int m_masterFd = -1;
    // Held open so that the master never sees a hang-up between two clients,
    // and so that the raw settings stay while no client has the port open.
    int m_slaveFd = -1;
    std::string m_slavePath;
};

} // namespace boardsim
