#include "PrivateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace comlink {
namespace {

[[noreturn]] void throwSystemError(const std::string& what, int error = errno)
{
    throw std::system_error(error, std::generic_category(), what);
}

bool privateToUs(const struct stat& info)
{
    return info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::string runtimeFolder()
{
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder && runtimeFolder[0] == '/')
        return std::string(runtimeFolder) + "/lucivo";
    return "/tmp/lucivo-" + std::to_string(getuid());
}

// A folder that holds port links or the control socket must be ours alone,
// or another user could point a client at a device or a server of their
// choice. Its parent must keep others from replacing it: ours as well, or
// sticky like /tmp.
void ensurePrivateFolder(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throwSystemError(part);
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        throwSystemError(folder);
    struct stat parentInfo {};
    const std::string parent = folder.substr(0, std::max<std::size_t>(folder.rfind('/'), 1));
    if (stat(parent.c_str(), &parentInfo) != 0)
        throwSystemError(parent);
    const bool parentSafe = privateToUs(parentInfo) || (parentInfo.st_mode & S_ISVTX) != 0
        || (parentInfo.st_uid == 0 && (parentInfo.st_mode & 022) == 0);
    if (!S_ISDIR(info.st_mode) || !privateToUs(info) || !parentSafe)
        throw std::runtime_error("refusing folder " + folder
                                 + ": it must be a folder of this user, closed to others");
}

} // namespace comlink
