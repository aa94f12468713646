// Which parts of a channel's reading polling reports: only what changed
// since the channel's last report.
#include "ReportedChannels.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Without a third argument the shutter is unknown, which is not the same as closed.
ChannelReading reading(int current, bool powered, std::optional<bool> shutterOpen = {})
{
    ChannelReading result;
    result.current = current;
    result.powered = powered;
    result.shutterOpen = shutterOpen;
    return result;
}

struct ReportCase {
    const char* name;
    std::vector<ChannelReading> before; // reported earlier, in order
    ChannelReading now;
    // The parts expected to be reported for the reading now, given what was reported before.
    bool current;
    bool powered;
    bool shutter;
};

void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

class ReportedChannelsTest : public testing::TestWithParam<ReportCase> {};

} // namespace

TEST_P(ReportedChannelsTest, reading_reportsThePartsThatChanged)
{
    const ReportCase& c = GetParam();
    ReportedChannels reported;
    // The results of the earlier readings are ignored; they only fill the memory of channel 1,
    // against which the reading now is compared.
    for (const ChannelReading& earlier : c.before)
        reported.update(1, earlier);
    const ChangedParts changed = reported.update(1, c.now);
    EXPECT_EQ(changed.current, c.current);
    EXPECT_EQ(changed.powered, c.powered);
    EXPECT_EQ(changed.shutter, c.shutter);
}

// A first reading reports current and power even at 0 and off, as nothing was reported before, but
// a shutter only if known. In the last case the shutter goes open, unknown, open: the unknown
// reading does not wipe the remembered value, so the third reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportedChannelsTest,
    testing::Values(
        ReportCase{"first reading", {}, reading(0, false), true, true, false},
        ReportCase{"first with shutter", {}, reading(0, false, true), true, true, true},
        ReportCase{"same again",
                   {reading(50, true, false)},
                   reading(50, true, false),
                   false,
                   false,
                   false},
        ReportCase{"intensity alone", {reading(50, true)}, reading(51, true), true, false, false},
        ReportCase{"switched off", {reading(50, true)}, reading(50, false), false, true, false},
        ReportCase{
            "shutter now known", {reading(0, false)}, reading(0, false, false), false, false, true},
        ReportCase{"shutter unknown again keeps the last",
                   {reading(0, false, true), reading(0, false)},
                   reading(0, false, true),
                   false,
                   false,
                   false}),
    testsupport::ParamName());

TEST(ReportedChannels, forgottenChannel_reportsEveryPartAgainAndOthersNot)
{
    ReportedChannels reported;
    reported.update(1, reading(10, true));
    reported.update(2, reading(20, false));
    // Forgets channel 1 alone: the same reading is reported afresh there, while channel 2 still
    // counts its own as known.
    reported.forget(1);
    const ChangedParts first = reported.update(1, reading(10, true));
    EXPECT_TRUE(first.current && first.powered);
    const ChangedParts second = reported.update(2, reading(20, false));
    EXPECT_FALSE(second.current || second.powered);
    // Without a channel number the memory of channel 2 goes too, though forget(1) had left it
    // alone.
    reported.forget();
    const ChangedParts again = reported.update(2, reading(20, false));
    EXPECT_TRUE(again.current && again.powered);
}
