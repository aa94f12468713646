/*
 * Locates this user's runtime folder and opens private folders by walking down from a root, one
 * descriptor at a time. openPrivateChain does the walk for both users of it: ensurePrivateFolder
 * lets it create what is missing, ownEntriesOfPrivateFolder does not and lists through the
 * descriptor it gets back. Each step opens relative to the folder already held and checks the
 * opened descriptor, so a name switched in between can't swap the folder that was checked.
 * Failures travel as exceptions, which the listing turns into an empty result.
 */
#include "PrivateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comlink {
namespace {

const char* const FallbackRoot = "/tmp";

// The code stays in the exception; ownEntriesOfPrivateFolder needs it to tell a missing folder
// from other failures.
[[noreturn]] void throwSystemError(const std::string& what, int error = errno)
{
    throw std::system_error(error, std::generic_category(), what);
}

[[noreturn]] void refuse(const std::string& folder)
{
    throw std::runtime_error("refusing folder " + folder
                             + ": it must be a folder of this user, closed to others");
}

bool privateToUs(const struct stat& info)
{
    // Any permission for group or others fails: 0700 passes, 0750 leaves 050 and does not.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// A root holds our folder safely when nobody else can replace its entries.
bool safeRoot(const struct stat& info)
{
    // A root that others can write to passes only with the sticky bit, which lets them remove or
    // rename just their own entries. So mode 1777 passes and 0777 does not.
    return S_ISDIR(info.st_mode) && (info.st_uid == geteuid() || info.st_uid == 0)
        && ((info.st_mode & 022) == 0 || (info.st_mode & S_ISVTX) != 0);
}

// Sole owner of a file descriptor, closed on destruction; a negative value means it holds none.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.m_descriptor)
    {
        other.m_descriptor = -1;
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        // The old descriptor goes to `other`. In openPrivateChain that is a temporary, so the
        // parent folder is closed as soon as its child has taken over.
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isBelow(const std::string& path, const std::string& root)
{
    // The character after the root must be a slash, or "/run/user/10001" would count as below
    // "/run/user/1000". A path equal to the root is not below it.
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0
        && (root == "/" || path[root.size()] == '/');
}

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // Ends at "/" for "/a" and for a text without a slash, which lets the climb in
    // openPrivateChain finish.
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

struct RuntimeRoot {
    std::string path;
    bool isFallback;
};

RuntimeRoot runtimeRoot()
{
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder && runtimeFolder[0] == '/')
        return {runtimeFolder, false};
    const std::string userFolder = "/run/user/" + std::to_string(getuid());
    struct stat info {};
    // lstat doesn't follow a link, so a link at this place fails the folder test and the fallback
    // is used.
    if (lstat(userFolder.c_str(), &info) == 0 && privateToUs(info))
        return {userFolder, false};
    return {FallbackRoot, true};
}

// Opens `folder` one component at a time from a trusted root, never
// following a link, and checks each component before it looks inside; with
// `create`, a missing component is made (mode 0700) after its parent passed.
Descriptor openPrivateChain(std::string folder, bool create)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.size() < 2 || folder[0] != '/')
        throw std::runtime_error("not an absolute folder below /: " + folder);
    std::string root = runtimeRoot().path;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // For a folder outside the runtime root, or when that root is missing, the walk starts at the
    // nearest existing parent: "/srv/a/b" with only "/srv" present starts at "/srv".
    if (!isBelow(folder, root) || !isFolder(root)) {
        root = parentOf(folder);
        while (root != "/" && !isFolder(root))
            root = parentOf(root);
    }
    Descriptor current(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (current.get() < 0)
        throwSystemError(root);
    struct stat info {};
    if (fstat(current.get(), &info) != 0)
        throwSystemError(root);
    if (!safeRoot(info))
        throw std::runtime_error("refusing folder " + folder + ": others can change " + root);

    // "/" becomes empty so that joining doesn't double the slash. With root "/tmp" and folder
    // "/tmp/a/b", start is 5, then 7, giving "a" and "b", and 9 ends the loop.
    std::string reached = root == "/" ? "" : root;
    for (std::size_t start = reached.size() + 1; start <= folder.size();) {
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        const std::string name = folder.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        reached += "/" + name;
        // ".." would step back out of the chain just checked.
        if (name == "." || name == "..")
            refuse(reached);
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = openat(current.get(), name.c_str(), flags);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means someone else made it in the meantime; it is then opened and checked
            // like any folder that was already there.
            if (mkdirat(current.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
                throwSystemError(reached);
            next = openat(current.get(), name.c_str(), flags);
        }
        // How the open fails on a link or a plain file, given the no-follow and directory flags.
        if (next < 0 && (errno == ELOOP || errno == ENOTDIR))
            refuse(reached);
        if (next < 0)
            throwSystemError(reached);
        current = Descriptor(next);
        if (fstat(current.get(), &info) != 0)
            throwSystemError(reached);
        if (!privateToUs(info))
            refuse(reached);
    }
    return current;
}

} // namespace

std::string runtimeFolder()
{
    const RuntimeRoot root = runtimeRoot();
    // The fallback root is shared between users, so the uid keeps their folders apart.
    if (root.isFallback)
        return root.path + "/lucivo-" + std::to_string(getuid());
    return root.path + "/lucivo";
}

// A folder that holds port links or the control socket must be ours alone,
// or another user could point a client at a device or a server of their
// choice.
void ensurePrivateFolder(const std::string& folder)
{
    openPrivateChain(folder, true);
}

std::vector<std::string> ownEntriesOfPrivateFolder(const std::string& folder, std::string* refusal)
{
    std::vector<std::string> entries;
    try {
        const Descriptor opened = openPrivateChain(folder, false);
        // closedir will close the descriptor given to the listing, so it gets a duplicate and
        // `opened` stays usable for fstatat.
        Descriptor forListing(dup(opened.get()));
        DIR* listing = forListing.get() < 0 ? nullptr : fdopendir(forListing.get());
        if (!listing)
            throwSystemError(folder);
        // The listing owns the descriptor from here on.
        forListing.release();
        std::string prefix = folder;
        while (prefix.size() > 1 && prefix.back() == '/')
            prefix.pop_back();
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            struct stat info {};
            // An entry that vanished since it was read fails here and is skipped, as are entries
            // of other users.
            if (name == "." || name == ".."
                || fstatat(opened.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0
                || info.st_uid != geteuid())
                continue;
            entries.push_back(prefix + "/" + name);
        }
        closedir(listing);
    } catch (const std::system_error& error) {
        // No folder yet: no simulator has announced a port.
        if (refusal && error.code() != std::errc::no_such_file_or_directory)
            *refusal = error.what();
        return {};
    } catch (const std::exception& error) {
        if (refusal)
            *refusal = error.what();
        return {};
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace comlink
