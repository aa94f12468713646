#include "ProgramFile.h"

#include "CZRError.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The main program's dladdr name is its argv[0], which has no folder when
// the program was started through PATH; the kernel knows the real file.
std::string executablePath()
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            throw CZRError(std::string("Cannot get filename of executable: ")
                               + std::strerror(errno),
                           zr::CoreErrGeneric);
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() + 1024);
    }
}

} // namespace

std::string programFilePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&programFilePath), &info) == 0 || !info.dli_fname)
        throw CZRError("Cannot get handle to shared object or executable", zr::CoreErrGeneric);
    const std::string path = info.dli_fname;
    if (path.find('/') == std::string::npos)
        return executablePath();
    return path;
}
