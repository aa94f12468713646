/*
 * Copies text into the contract's fixed-size buffers, cutting what does not fit; a null buffer and
 * a cut text both give false.
 */
#include "KitStrings.h"

#include "DeviceCodes.h"

#include <cstring>

namespace ZR {

bool copyLimitedString(char* buffer, const std::string& text)
{
    if (!buffer)
        return false;
    const std::size_t limit = MaxStrLength - 1;
    const bool fits = text.size() <= limit;
    const std::size_t length = fits ? text.size() : limit;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return fits;
}

} // namespace ZR
