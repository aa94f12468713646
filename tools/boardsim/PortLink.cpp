/*
 * Announces a board's terminal as a symlink in a private folder. Construction checks the folder
 * and the name, refuses a name in use and then calls repoint, the one place that makes a link;
 * withdraw removes it, also on destruction. m_target holds what the link was last pointed at, and
 * empty means withdrawn.
 */
#include "PortLink.h"
#include "SystemError.h"

#include "BoardSimulator.h"
#include "PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace boardsim {
namespace {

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
    // stat follows the link: success means its target still exists, failure lets a dangling link
    // be replaced.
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
    comlink::ensurePrivateFolder(folder);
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
    // rename swaps the link in one step, so the path is not missing in between, whereas symlink
    // fails on a name that exists. The process id keeps two simulators off the same temporary
    // name.
    const std::string temporary = m_path + ".new." + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0)
        throwSystemError(temporary);
    if (rename(temporary.c_str(), m_path.c_str()) != 0) {
        // Saved because unlink may overwrite errno.
        const int error = errno;
        unlink(temporary.c_str());
        throwSystemError(m_path, error);
    }
    m_target = target;
}

} // namespace boardsim
