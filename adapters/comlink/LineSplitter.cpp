#include "LineSplitter.h"

#include <algorithm>
#include <cstring>

namespace comlink {

void LineSplitter::append(const char* bytes, std::size_t count)
{
    m_buffer.append(bytes, count);
}

bool LineSplitter::dropThroughTerminator()
{
    const std::size_t end = m_buffer.find(m_dropTerminator);
    if (end == std::string::npos) {
        // Keep what may be the start of a terminator split across reads.
        const std::size_t keep = std::min(m_buffer.size(), m_dropTerminator.size() - 1);
        m_buffer.erase(0, m_buffer.size() - keep);
        return false;
    }
    m_buffer.erase(0, end + m_dropTerminator.size());
    m_dropTerminator.clear();
    return true;
}

LineSplitter::Outcome LineSplitter::takeLine(const std::string& terminator,
                                             std::size_t maxLineLength, std::string& line)
{
    if (droppingOverlongLine() && !dropThroughTerminator())
        return Outcome::Incomplete;

    const std::size_t end = m_buffer.find(terminator);
    if (end != std::string::npos) {
        const bool overlong = end > maxLineLength;
        if (!overlong)
            line.assign(m_buffer, 0, end);
        m_buffer.erase(0, end + terminator.size());
        return overlong ? Outcome::Overlong : Outcome::Line;
    }

    // The last bytes may be the start of the terminator, not line content.
    const std::size_t surelyContent =
        m_buffer.size() - std::min(m_buffer.size(), terminator.size() - 1);
    if (surelyContent > maxLineLength) {
        m_dropTerminator = terminator;
        dropThroughTerminator();
        return Outcome::Overlong;
    }
    return Outcome::Incomplete;
}

std::size_t LineSplitter::takeBytes(char* out, std::size_t capacity)
{
    const std::size_t count = std::min(capacity, m_buffer.size());
    std::memcpy(out, m_buffer.data(), count);
    m_buffer.erase(0, count);
    return count;
}

void LineSplitter::discardBuffered()
{
    // While still dropping, what remains may be the start of the terminator.
    if (droppingOverlongLine() && !dropThroughTerminator())
        return;
    m_buffer.clear();
}

void LineSplitter::reset()
{
    m_buffer.clear();
    m_dropTerminator.clear();
}

} // namespace comlink
