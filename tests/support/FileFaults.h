// Real file-system faults for tests that save files: a full disk (writes
// beyond a size fail with EFBIG, or a small tmpfs that runs out of room) and
// a folder that cannot be written, also for a test that runs as root.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

// Lets every write of this process beyond maxBytes fail with EFBIG, as a
// full disk would, until it goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t maxBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = maxBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// Takes write permission from a folder while in scope. Root passes over
// permission bits, so the calling thread also sets aside its capability to
// do that; the files it then creates in that thread obey the bits.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path) : m_path(path)
    {
        chmod(m_path.c_str(), 0555);
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_reduced = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_reduced)
            syscall(SYS_capset, &m_header, m_saved);
        chmod(m_path.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when the folder still takes a new file (a capability that
    // could not be set aside).
    bool isReadOnly() const
    {
        const std::string probe = m_path + "/.write-probe";
        const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (descriptor < 0)
            return true;
        ::close(descriptor);
        ::unlink(probe.c_str());
        return false;
    }

private:
    std::string m_path;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};

// A reader blocked in a FIFO's open is let go after the wait ceiling by a
// writer that comes and goes, so that a fault shows as a failure, not a hang.
class FifoReleaser {
public:
    FifoReleaser(const std::string& path, int waitMs)
        : m_thread([this, path, waitMs] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_done.wait_for(lock, std::chrono::milliseconds(waitMs),
                                  [this] { return m_finished; }))
                  return;
              const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
              if (writer >= 0)
                  ::close(writer);
          })
    {
    }
    ~FifoReleaser()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

namespace detail {

inline bool writeText(const char* path, const std::string& text)
{
    const int descriptor = ::open(path, O_WRONLY);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, text.data(), text.size()) == ssize_t(text.size());
    ::close(descriptor);
    return written;
}

// A mount namespace of this process's own (and a user namespace in which it
// is root, when it is not) with a tmpfs of sizeBytes on folder.
inline bool mountTmpfs(const std::string& folder, std::size_t sizeBytes)
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return false;
    } else if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0
               || !writeText("/proc/self/setgroups", "deny")
               || !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
               || !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return false;
    }
    const std::string options = "size=" + std::to_string(sizeBytes);
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

} // namespace detail

// Runs check in a child process in which folder is a fresh tmpfs of
// sizeBytes, seen by that process alone. The check's result, or nothing when
// this machine lets no such mount be made.
inline std::optional<bool> inChildWithTmpfs(const std::string& folder, std::size_t sizeBytes,
                                            const std::function<bool()>& check)
{
    constexpr int cannotMount = 77;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!detail::mountTmpfs(folder, sizeBytes))
            _exit(cannotMount);
        const bool passed = check();
        std::fflush(nullptr);
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return false;
    if (WEXITSTATUS(status) == cannotMount)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

} // namespace testsupport
