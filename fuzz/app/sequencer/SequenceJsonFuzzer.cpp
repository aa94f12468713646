// Reads arbitrary text as a sequence file; what reads as sequences must be
// written and read back to the same sequences, and the text written must not
// change on a second round.
#include "SequenceJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const std::optional<SequenceList> read = SequenceJson::fromJson(text);
    if (!read)
        return 0;
    const QByteArray written = SequenceJson::toJson(*read);
    const std::optional<SequenceList> readBack = SequenceJson::fromJson(written);
    if (!readBack || SequenceJson::toJson(*readBack) != written)
        std::abort();
    return 0;
}
