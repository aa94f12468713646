// The machine's load beside a benchmark's figures, so that a figure is read
// with what else ran; and the CPU time of a thread or of a process.
#pragma once

#include <chrono>
#include <string>

namespace benchsupport {

// "load_1min=2.31 load_5min=1.80 cores=15", as a line of key=value pairs.
std::string machineLoad();

// The calling thread's id, for threadCpuTime.
long currentThreadId();
// The time a thread of this process has run, from /proc/self/task/<id>/schedstat.
std::chrono::nanoseconds threadCpuTime(long threadId);

// A thread's time in user space and in the kernel, from
// /proc/self/task/<id>/stat: counted in clock ticks, so good for a split of
// a long stretch, not for short ones.
struct UserSystemTime {
    std::chrono::nanoseconds user{0};
    std::chrono::nanoseconds system{0};
};
UserSystemTime threadUserSystemTime(long threadId);
// The same of another whole process, from /proc/<id>/stat, its ended threads too.
UserSystemTime processUserSystemTime(long processId);
// The read calls a thread of this process has made (syscr of
// /proc/self/task/<id>/io): on a paced line, about one a wake-up.
long long threadReadCalls(long threadId);

} // namespace benchsupport
