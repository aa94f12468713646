#include "ProgramFile.h"

#include "CZRError.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The main program's dladdr name is its argv[0], which has no folder when
// the program was started through PATH and is relative when it was started
// by a relative path; the kernel knows the real file.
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

// A shared object opened by a relative path keeps that path; it names the
// file only until the working folder changes.
std::string absolutePath(const char* path)
{
    char* resolved = realpath(path, nullptr);
    if (!resolved)
        return path;
    std::string absolute = resolved;
    std::free(resolved);
    return absolute;
}

} // namespace

std::string programFilePath()
{
    Dl_info info{};
    link_map* object = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(&programFilePath), &info,
                reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP)
            == 0
        || !info.dli_fname)
        throw CZRError("Cannot get handle to shared object or executable", zr::CoreErrGeneric);
    // The main program has no name of its own in the loader's list.
    if (!object || !*object->l_name)
        return executablePath();
    return absolutePath(info.dli_fname);
}
