/*
 * Plays timed log lines of two loggers through one RepeatedLines and checks which are written and
 * how many repeats are told. What is still untold at the end must come out of takePending, once.
 */
#include "RepeatedLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const Device = "dev:Board";
const char* const Core = "Core:dev:Board";

// Ten million units to the second, the scale in which the steps' times are handed over.
int64_t atSeconds(double seconds)
{
    return int64_t(seconds * 10'000'000);
}

struct Step {
    const char* logger;
    double atSeconds;
    const char* text;
    bool written;
    int repeatsLeftOut;
};

} // namespace

TEST(RepeatedLines, repeatsInALoggersMinute_areCountedAndToldWhenItEnds)
{
    // The minute runs from a logger's first line: Core's starts at 0.4, so 60.2 is still a repeat
    // and 60.4 is written anew.
    const std::vector<Step> steps = {
        {Device, 0.0, "RIVIV ChannelIntensity:25", true, 0},
        {Device, 0.1, "RIVIV ChannelIntensity:0", true, 0},
        {Device, 0.2, "RIVIV ChannelIntensity:25", false, 0},
        {Device, 0.3, "RIVIV ChannelIntensity:0", false, 0},
        // Another logger keeps a memory of its own.
        {Core, 0.4, "RIVIV ChannelIntensity:25", true, 0},
        {Device, 59.9, "RIVIV ChannelIntensity:25", false, 0},
        // The device's minute is over: its three repeats are told, the line is written anew.
        {Device, 60.0, "RIVIV ChannelIntensity:25", true, 3},
        {Device, 60.1, "RIVIV ChannelIntensity:25", false, 0},
        {Core, 60.2, "RIVIV ChannelIntensity:25", false, 0},
        {Core, 60.4, "RIVIV ChannelIntensity:25", true, 1},
    };
    RepeatedLines repeated;
    for (const Step& step : steps) {
        const RepeatedLines::Verdict verdict =
            repeated.take(step.logger, atSeconds(step.atSeconds), step.text);
        EXPECT_EQ(verdict.write, step.written) << step.logger << " at " << step.atSeconds;
        EXPECT_EQ(verdict.repeatsLeftOut, step.repeatsLeftOut)
            << step.logger << " at " << step.atSeconds;
    }
    // Only Device has an untold repeat, the one at 60.1; Core's was told at 60.4.
    const std::vector<RepeatedLines::Pending> pending = repeated.takePending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].loggerName, Device);
    EXPECT_EQ(pending[0].repeatsLeftOut, 1);
    EXPECT_TRUE(repeated.takePending().empty());
}
