// Cuts a received byte stream into answer lines, apart from any port.
#pragma once

#include <cstddef>
#include <string>

namespace comlink {

// Bytes go in as they arrive; lines come out up to a terminator. Bytes after
// a terminator stay for the next line. A line longer than the limit is
// reported once and the rest of it, up to its terminator, is dropped, so the
// line after it starts clean.
class LineSplitter {
public:
    enum class Outcome { Line, Overlong, Incomplete };

    void append(const char* bytes, std::size_t count);

    // Takes the next line (without its terminator) into `line`. The terminator
    // must not be empty. A line of exactly maxLineLength characters is a line.
    Outcome takeLine(const std::string& terminator, std::size_t maxLineLength, std::string& line);

    // Moves up to `capacity` raw bytes out, oldest first.
    std::size_t takeBytes(char* out, std::size_t capacity);

    // Drops every buffered byte. An overlong line whose terminator has not
    // arrived yet is still being dropped afterwards.
    void discardBuffered();

    // Forgets everything, also an overlong line being dropped.
    void reset();

    std::size_t bufferedBytes() const { return m_buffer.size(); }
    bool droppingOverlongLine() const { return !m_dropTerminator.empty(); }

private:
    // True when the rest of the overlong line has been dropped.
    bool dropThroughTerminator();

    std::string m_buffer;
    std::string m_dropTerminator;
};

} // namespace comlink
