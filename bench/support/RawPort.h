// The reference side of the benchmarks: a plain termios port at 115200 baud
// that writes a request line and reads its answer lines whole, nothing else.
#pragma once

#include <string>

namespace benchsupport {

class RawPort {
public:
    explicit RawPort(const std::string& path);
    ~RawPort();
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    bool ok() const { return m_ok; }
    // request with its terminator; false when writing fails or the answer
    // does not come within the answer timeout.
    bool exchange(const std::string& request, int answerLines);

private:
    int m_fd;
    bool m_ok = false;
};

} // namespace benchsupport
