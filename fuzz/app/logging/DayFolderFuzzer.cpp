// Folder names in the log root are outside input: a name that reads as a day
// must be exactly the name the writer gives that day, so the clean-up never
// takes a foreign folder for a day folder. The first three bytes also make a
// day whose name must read back as that day.
#include "LogDayFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QDate day = dateOfDayFolder(name);
    if (day.isValid() && dayFolderName(day) != name)
        std::abort();

    if (size >= 3) {
        const QDate made(1000 + (data[0] << 8 | data[1]) % 9000, 1 + data[2] % 12,
                         1 + data[2] / 12 % 31);
        if (made.isValid() && dateOfDayFolder(dayFolderName(made)) != made)
            std::abort();
    }
    return 0;
}
