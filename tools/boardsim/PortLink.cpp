#include "PortLink.h"
#include "SystemError.h"

#include "BoardSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace boardsim {
namespace {

bool privateToUs(const struct stat& info)
{
    return info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// A folder that holds port links must be ours alone, or another user could
// point a client at a device of their choice. Its parent must keep others
// from replacing it: ours as well, or sticky like /tmp.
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
        throw std::runtime_error("refusing port folder " + folder
                                 + ": it must be a folder of this user, closed to others");
}

std::string linkTarget(const std::string& path)
{
    char target[4096] = {};
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

void checkNameFree(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return;
    if (!S_ISLNK(info.st_mode))
        throw std::runtime_error(path + " exists and is not a port link");
    if (stat(path.c_str(), &info) == 0)
        throw std::runtime_error(path + " is the port of a board that is still running");
}

} // namespace

PortLink::PortLink(const std::string& requestedFolder, const std::string& name,
                   const std::string& target)
{
    std::string folder = requestedFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.size() < 2 || folder[0] != '/')
        throw std::runtime_error("the port folder must be an absolute path below /: " + folder);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw std::runtime_error("not a usable port name: " + name);
    ensurePrivateFolder(folder);
    m_path = folder + "/" + name;
    checkNameFree(m_path);
    repoint(target);
}

PortLink::~PortLink()
{
    withdraw();
}

void PortLink::withdraw()
{
    if (!m_target.empty() && linkTarget(m_path) == m_target)
        unlink(m_path.c_str());
    m_target.clear();
}

void PortLink::repoint(const std::string& target)
{
    const std::string temporary = m_path + ".new." + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0)
        throwSystemError(temporary);
    if (rename(temporary.c_str(), m_path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throwSystemError(m_path, error);
    }
    m_target = target;
}

} // namespace boardsim
