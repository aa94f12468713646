// Cuts arbitrary byte streams into lines, once in reads of arbitrary sizes
// and once in a single read: the lines must not depend on where the reads
// ended. Input: terminator choice, line length limit, read-size seed, stream.
#include "LineSplitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Terminators of more than one character matter most here, since a read may end inside them, for
// example between the two characters of "\r\n".
const char* const Terminators[] = {"\n", "\r\n", "\r", "@OK\n"};

struct Taken {
    comlink::LineSplitter::Outcome outcome;
    std::string line;
    bool operator==(const Taken& other) const
    {
        return outcome == other.outcome && line == other.line;
    }
};

// Takes until the splitter reports Incomplete, so what is left over is an unfinished line. A
// finished line must keep to the limit and must not contain the terminator.
void takeAvailable(comlink::LineSplitter& splitter, const std::string& terminator,
                   std::size_t maxLineLength, std::vector<Taken>& taken)
{
    for (;;) {
        std::string line;
        const auto outcome = splitter.takeLine(terminator, maxLineLength, line);
        if (outcome == comlink::LineSplitter::Outcome::Incomplete)
            return;
        if (outcome == comlink::LineSplitter::Outcome::Line
            && (line.size() > maxLineLength || line.find(terminator) != std::string::npos))
            std::abort();
        // The text counts only for a finished line; for other outcomes an empty one is stored, so
        // the comparison does not depend on what takeLine left in the string.
        taken.push_back({outcome, outcome == comlink::LineSplitter::Outcome::Line ? line : ""});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const std::string terminator = Terminators[data[0] % 4];
    // Ranges from 0 to 255; with 0 only empty lines fit.
    const std::size_t maxLineLength = data[1];
    unsigned readSizeSeed = data[2];
    const char* stream = reinterpret_cast<const char*>(data + 3);
    const std::size_t streamSize = size - 3;

    comlink::LineSplitter inReads;
    std::vector<Taken> takenInReads;
    for (std::size_t offset = 0; offset < streamSize;) {
        // A linear congruential step, with unsigned wrap-around. The size comes from the upper
        // bits, as the low ones repeat quickly. Seed 0 becomes 12345, giving a read of 1 byte,
        // then 3554416254, giving 13.
        readSizeSeed = readSizeSeed * 1103515245u + 12345u;
        const std::size_t readSize =
            std::min<std::size_t>(streamSize - offset, 1 + (readSizeSeed >> 16) % 16);
        inReads.append(stream + offset, readSize);
        offset += readSize;
        // Draining after every read makes the splitter resume from whatever partial line or
        // terminator the read ended in.
        takeAvailable(inReads, terminator, maxLineLength, takenInReads);
    }

    comlink::LineSplitter inOneRead;
    std::vector<Taken> takenAtOnce;
    inOneRead.append(stream, streamSize);
    takeAvailable(inOneRead, terminator, maxLineLength, takenAtOnce);
    if (takenInReads != takenAtOnce)
        std::abort();
    return 0;
}
