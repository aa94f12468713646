// The symlink through which a simulated board is announced as a port.
#pragma once

#include <string>

namespace boardsim {

class PortLink {
public:
    // Creates the folder (mode 0700) when missing and the link to `target`.
    // Throws std::runtime_error for an unsafe folder (not ours, or open to
    // others), a bad name, or a name that a live port already uses; a link
    // left dangling by a board that died is replaced.
    PortLink(const std::string& folder, const std::string& name, const std::string& target);
    // Removes the link unless someone else has re-pointed it meanwhile.
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    // Re-points (or re-creates) the link at once: a client that finds the
    // path finds a live port.
    void repoint(const std::string& target);
    // Removes the link, as an unplugged board's port disappears.
    void withdraw();

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_target;
};

} // namespace boardsim
