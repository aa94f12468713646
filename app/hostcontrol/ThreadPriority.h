// The board threads (polling, a run's executor) ask for real-time
// scheduling, so that a loaded machine does not delay an exchange.
#pragma once

enum class ThreadPriorityGrant { RealTime, RaisedNice, Normal };

// For the calling thread: SCHED_FIFO when RLIMIT_RTPRIO or CAP_SYS_NICE
// allows it, else a raised nice value, else nothing. The log says once per thread name what
// the thread got.
ThreadPriorityGrant raiseThreadPriority(const char* threadName);
