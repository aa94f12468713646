#include "ThreadPriority.h"

#include "CaseName.h"

#include <QString>

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

// A thread's grant is decided by the limits of its process and by whether
// it is privileged, so every case runs in a child of its own, where the
// limits are set and, for an unprivileged case, root is given up first.
struct PriorityCase {
    const char* name;
    bool privileged;
    rlim_t rtprioLimit;
    rlim_t niceLimit;
    ThreadPriorityGrant grant;
    int policy;
    int realTimePriority;
    int nice;
    const char* logLine;
};

void PrintTo(const PriorityCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

const uid_t NobodyId = 65534;
// The nice value the test process runs at, which SCHED_FIFO leaves alone.
const int Inherited = 100;

// What the child's thread got, as the kernel reads it back, and what the log said.
struct Outcome {
    bool skipped = false;
    std::string skipReason;
    int grant = -1;
    int policy = -1;
    int realTimePriority = -1;
    int nice = 99;
    std::string logLine;
};

QString g_logLine;

void keepLogLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logLine = message;
}

// Runs in the child; writes one line to fd: "skip reason" or the outcome.
void probeInChild(const PriorityCase& c, int fd)
{
    const auto say = [fd](const std::string& text) {
        (void)!write(fd, text.data(), text.size());
        _exit(0);
    };
    const bool root = geteuid() == 0;
    if (c.privileged && !root)
        say("skip the case needs root");
    const rlimit rtprio{c.rtprioLimit, c.rtprioLimit};
    const rlimit nice{c.niceLimit, c.niceLimit};
    if (setrlimit(RLIMIT_RTPRIO, &rtprio) != 0 || setrlimit(RLIMIT_NICE, &nice) != 0)
        say("skip the hard limits can't be raised here (no CAP_SYS_RESOURCE)");
    if (!c.privileged && root
        && (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
        say("skip root can't be given up here");
    qInstallMessageHandler(keepLogLine);
    int grant = -1;
    int policy = -1;
    sched_param param{};
    int niceValue = 0;
    std::thread thread([&] {
        grant = int(raiseThreadPriority("Probe"));
        policy = sched_getscheduler(0);
        sched_getparam(0, &param);
        niceValue = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    });
    thread.join();
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d %d %d %d ", grant, policy, param.sched_priority,
                  niceValue);
    say(numbers + g_logLine.toStdString());
}

Outcome probe(const PriorityCase& c)
{
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        outcome.skipped = true;
        outcome.skipReason = "no pipe";
        return outcome;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        probeInChild(c, fds[1]);
    }
    close(fds[1]);
    std::string said;
    char chunk[256];
    for (ssize_t count; (count = read(fds[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, std::size_t(count));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (said.rfind("skip ", 0) == 0) {
        outcome.skipped = true;
        outcome.skipReason = said.substr(5);
        return outcome;
    }
    int consumed = 0;
    std::sscanf(said.c_str(), "%d %d %d %d %n", &outcome.grant, &outcome.policy,
                &outcome.realTimePriority, &outcome.nice, &consumed);
    outcome.logLine = said.substr(std::size_t(consumed));
    return outcome;
}

class ThreadPriorityTest : public testing::TestWithParam<PriorityCase> {};

} // namespace

TEST_P(ThreadPriorityTest, limitsAndPrivilege_decideTheGrantThatTheLogTells)
{
    const PriorityCase& c = GetParam();
    const Outcome outcome = probe(c);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.skipReason;
    EXPECT_EQ(outcome.grant, int(c.grant));
    EXPECT_EQ(outcome.policy, c.policy);
    EXPECT_EQ(outcome.realTimePriority, c.realTimePriority);
    EXPECT_EQ(outcome.nice, c.nice == Inherited ? getpriority(PRIO_PROCESS, 0) : c.nice);
    EXPECT_EQ(outcome.logLine, c.logLine);
}

INSTANTIATE_TEST_SUITE_P(
    Grants, ThreadPriorityTest,
    testing::Values(
        // Root may have SCHED_FIFO at a limit of 0, as most systems leave it.
        PriorityCase{"rootAtRtprio0", true, 0, 0, ThreadPriorityGrant::RealTime, SCHED_FIFO, 10,
                     Inherited, "Probe thread runs at SCHED_FIFO priority 10"},
        // A limit below the thread's own priority is kept, also by root.
        PriorityCase{"rootAtRtprio5", true, 5, 0, ThreadPriorityGrant::RealTime, SCHED_FIFO, 5,
                     Inherited, "Probe thread runs at SCHED_FIFO priority 5"},
        PriorityCase{"userAtRtprio20", false, 20, 0, ThreadPriorityGrant::RealTime, SCHED_FIFO, 10,
                     Inherited, "Probe thread runs at SCHED_FIFO priority 10"},
        PriorityCase{"userAtRtprio0Nice30", false, 0, 30, ThreadPriorityGrant::RaisedNice,
                     SCHED_OTHER, 0, -10,
                     "Probe thread runs at nice -10 (no SCHED_FIFO: RLIMIT_RTPRIO is 0)"},
        PriorityCase{"userAtRtprio0Nice25", false, 0, 25, ThreadPriorityGrant::RaisedNice,
                     SCHED_OTHER, 0, -5,
                     "Probe thread runs at nice -5 (no SCHED_FIFO: RLIMIT_RTPRIO is 0)"},
        PriorityCase{"userAtRtprio0Nice0", false, 0, 0, ThreadPriorityGrant::Normal, SCHED_OTHER, 0,
                     Inherited,
                     "Probe thread runs at normal (RLIMIT_RTPRIO and RLIMIT_NICE allow no more)"}),
    testsupport::ParamName());
