// One ceiling for every wait on a condition: generous, because a loaded
// two-core machine may stall a thread for seconds. Tests wait for the
// condition and never assert on the time it took.
#pragma once

#include <QtTest>

namespace testsupport {

constexpr int EventuallyMs = 10000;

// Spins the event loop until `condition` holds; false after EventuallyMs.
template <typename Condition>
bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, EventuallyMs);
}

} // namespace testsupport
