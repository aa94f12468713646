// A blocking client of a line-framed Unix socket on the caller's thread, as
// a script is: one request out, its answer line back.
#pragma once

#include <QByteArray>

#include <string>

namespace benchsupport {

class LineClient {
public:
    explicit LineClient(const std::string& path);
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool connected() const { return m_connected; }
    // Sends one request and reads up to the next line: its answer, without
    // the line end; empty when the socket failed.
    std::string call(const QByteArray& request);

private:
    int m_fd = -1;
    bool m_connected = false;
    std::string m_buffer;
};

} // namespace benchsupport
