/*
 * Connects a Unix stream socket in the constructor, then writes each request and blocks until a
 * whole answer line is in, keeping surplus bytes for the next call.
 */
#include "LineClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace benchsupport {

LineClient::LineClient(const std::string& path)
{
    m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte is held back so that the zeroed address stays null-terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    m_connected =
        m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

LineClient::~LineClient()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::string LineClient::call(const QByteArray& request)
{
    if (::write(m_fd, request.constData(), std::size_t(request.size())) != request.size())
        return std::string();
    for (;;) {
        // Searched before reading, as one read may bring "a\nb": "a" is returned and "b" stays
        // buffered.
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        char chunk[65536];
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        // Zero means the peer closed the connection.
        if (got <= 0)
            return std::string();
        m_buffer.append(chunk, std::size_t(got));
    }
}

} // namespace benchsupport
