#include "ThreadPriority.h"

#include "LogCategories.h"

#include <QString>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#ifdef __linux__
// Above the default of user threads, well below the kernel's own.
const int RealTimePriority = 10;
const int RaisedNice = -10;

ThreadPriorityGrant raise(QString& said)
{
    // A timed wait for a due switch wakes at its time, not up to 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    rlimit rtprio{};
    if (getrlimit(RLIMIT_RTPRIO, &rtprio) != 0)
        rtprio.rlim_cur = 0;
    // RLIMIT_RTPRIO bounds an unprivileged thread; with CAP_SYS_NICE (root)
    // the kernel grants SCHED_FIFO even at a limit of 0, so it is asked for
    // either way and the kernel decides.
    sched_param param{};
    param.sched_priority = rtprio.rlim_cur > 0
        ? int(std::min<rlim_t>(rtprio.rlim_cur, rlim_t(RealTimePriority)))
        : RealTimePriority;
    if (sched_setscheduler(0, SCHED_FIFO, &param) == 0) {
        said = QStringLiteral("SCHED_FIFO priority %1").arg(param.sched_priority);
        return ThreadPriorityGrant::RealTime;
    }
    const auto threadId = id_t(syscall(SYS_gettid));
    // The soft RLIMIT_NICE allows a nice value down to 20 - limit; a
    // process that may set any tries the full raise first.
    rlimit niceLimit{};
    int allowed = 0;
    if (getrlimit(RLIMIT_NICE, &niceLimit) == 0)
        allowed = niceLimit.rlim_cur == RLIM_INFINITY
            ? RaisedNice
            : std::max(RaisedNice, 20 - int(niceLimit.rlim_cur));
    for (int nice : {RaisedNice, allowed}) {
        if (nice < 0 && setpriority(PRIO_PROCESS, threadId, nice) == 0) {
            said = QStringLiteral("nice %1 (no SCHED_FIFO: RLIMIT_RTPRIO is %2)")
                       .arg(nice)
                       .arg(qulonglong(rtprio.rlim_cur));
            return ThreadPriorityGrant::RaisedNice;
        }
    }
    said = QStringLiteral("normal (RLIMIT_RTPRIO and RLIMIT_NICE allow no more)");
    return ThreadPriorityGrant::Normal;
}
#else
ThreadPriorityGrant raise(QString& said)
{
    said = QStringLiteral("normal");
    return ThreadPriorityGrant::Normal;
}
#endif

} // namespace

ThreadPriorityGrant raiseThreadPriority(const char* threadName)
{
    QString said;
    const ThreadPriorityGrant grant = raise(said);
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(mutex);
    if (told.insert(threadName).second)
        qCInfo(lucivoHostControl).noquote()
            << QStringLiteral("%1 thread runs at %2").arg(QString::fromLatin1(threadName), said);
    return grant;
}
