/*
 * Feeds LineSplitter bytes in chosen pieces and checks what each attempt to take a line gives: a
 * line, nothing complete yet, or a line over the limit. The splitter keeps state between calls,
 * both the buffered bytes and whether it is still dropping the rest of an overlong line. The table
 * covers append() and takeLine() together, and the separate tests cover how discarding, resetting
 * and raw reads treat that state.
 */
#include "LineSplitter.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using comlink::LineSplitter;
using Outcome = LineSplitter::Outcome;

namespace {

// One step: bytes arrive, then one line is taken.
struct Step {
    // May be empty, which takes a further line from what is already buffered.
    std::string bytes;
    Outcome outcome;
    std::string line; // for Outcome::Line
};

// A named run of steps with the terminator and length limit that apply to all of them.
struct SplitCase {
    const char* name;
    std::string terminator;
    std::size_t maxLineLength;
    std::vector<Step> steps;
};

// Gives failure messages the case's name instead of a dump of its bytes, which can be very long or
// unprintable.
std::ostream& operator<<(std::ostream& out, const SplitCase& c)
{
    return out << c.name;
}

class LineSplitterTest : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, bytesInSteps_giveLinesInOrder)
{
    const SplitCase& c = GetParam();
    // One splitter serves all steps of a case, so bytes and dropping state carry over from step to
    // step.
    LineSplitter splitter;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        splitter.append(step.bytes.data(), step.bytes.size());
        // The filler makes the empty-line case meaningful: the splitter has to clear the text, not
        // just leave it alone.
        std::string line = "untouched";
        EXPECT_EQ(splitter.takeLine(c.terminator, c.maxLineLength, line), step.outcome)
            << "step " << i;
        if (step.outcome == Outcome::Line) {
            EXPECT_EQ(line, step.line) << "step " << i;
        }
    }
}

// The two sides of the limit of 1023. The terminator does not count, so 1023 characters still form
// a line and 1024 do not.
const std::string Long1023(1023, 'x');
const std::string Long1024(1024, 'x');

// An overlong line is reported once, as soon as the limit is passed. With limit 4, "abcdefg" and a
// carriage return give Overlong at once; the carriage return must be remembered, so that the line
// feed in the next step completes the terminator and @OK comes out as the following line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitterTest,
    testing::Values(
        SplitCase{"oneLine", "\n", 1023, {{"@OK\n", Outcome::Line, "@OK"}}},
        SplitCase{"emptyLine", "\n", 1023, {{"\n", Outcome::Line, ""}}},
        SplitCase{"nothingYet", "\n", 1023, {{"", Outcome::Incomplete, ""}}},
        SplitCase{"lineInPieces",
                  "\n",
                  1023,
                  {{"@05", Outcome::Incomplete, ""}, {"00\n", Outcome::Line, "@0500"}}},
        SplitCase{"bytesAfterTerminatorKept",
                  "\n",
                  1023,
                  {{"@0500\n@O", Outcome::Line, "@0500"},
                   {"K\n", Outcome::Line, "@OK"},
                   {"", Outcome::Incomplete, ""}}},
        SplitCase{"twoLinesInOneRead",
                  "\n",
                  1023,
                  {{"@0500\n@OK\n", Outcome::Line, "@0500"}, {"", Outcome::Line, "@OK"}}},
        SplitCase{"carriageReturnKeptForLineFeedTerminator",
                  "\n",
                  1023,
                  {{"@OK\r\n", Outcome::Line, "@OK\r"}}},
        SplitCase{"twoCharTerminatorSplitAcrossReads",
                  "\r\n",
                  1023,
                  {{"@OK\r", Outcome::Incomplete, ""}, {"\n", Outcome::Line, "@OK"}}},
        SplitCase{"exactlyAtLimit", "\n", 1023, {{Long1023 + "\n", Outcome::Line, Long1023}}},
        SplitCase{"atLimitWithoutTerminatorYet",
                  "\n",
                  1023,
                  {{Long1023, Outcome::Incomplete, ""}, {"\n", Outcome::Line, Long1023}}},
        SplitCase{"overLimitWithTerminator_restKept",
                  "\n",
                  1023,
                  {{Long1024 + "\n@OK\n", Outcome::Overlong, ""}, {"", Outcome::Line, "@OK"}}},
        SplitCase{"overLimitBeforeTerminator_restOfLineDropped",
                  "\n",
                  1023,
                  {{Long1024, Outcome::Overlong, ""},
                   {"yyyy", Outcome::Incomplete, ""},
                   {"yy\n@OK\n", Outcome::Line, "@OK"}}},
        SplitCase{"droppingTwoCharTerminatorSplit",
                  "\r\n",
                  4,
                  {{"abcdefg\r", Outcome::Overlong, ""}, {"\n@OK\r\n", Outcome::Line, "@OK"}}},
        SplitCase{"smallLimit",
                  "\n",
                  2,
                  {{"abc\nab\n", Outcome::Overlong, ""}, {"", Outcome::Line, "ab"}}},
        SplitCase{
            "binaryBytesPassThrough",
            "\n",
            1023,
            {{std::string("\x01\xfe\0z\n", 5), Outcome::Line, std::string("\x01\xfe\0z", 4)}}}),
    testsupport::ParamName());

// Discarding empties the buffer but must not forget that the overlong line has not ended.
// Otherwise the late "xxxx" would come out as a line of its own, ahead of @OK.
TEST(LineSplitterDiscardTest, discardWhileDroppingOverlongLine_stillDropsItsRest)
{
    LineSplitter splitter;
    splitter.append(Long1024.data(), Long1024.size());
    std::string line;
    ASSERT_EQ(splitter.takeLine("\n", 1023, line), Outcome::Overlong);
    splitter.discardBuffered();
    const std::string rest = "xxxx\n@OK\n";
    splitter.append(rest.data(), rest.size());
    ASSERT_EQ(splitter.takeLine("\n", 1023, line), Outcome::Line);
    EXPECT_EQ(line, "@OK");
}

// Here the long line's terminator is already buffered and no line was taken before the discard.
// Both lines vanish, including the valid @0500, and nothing stays buffered.
TEST(LineSplitterDiscardTest, discardAfterDroppedLineEnded_dropsEverything)
{
    LineSplitter splitter;
    const std::string bytes = Long1024 + "\n@0500\n";
    splitter.append(bytes.data(), bytes.size());
    splitter.discardBuffered();
    std::string line;
    EXPECT_EQ(splitter.takeLine("\n", 1023, line), Outcome::Incomplete);
    EXPECT_EQ(splitter.bufferedBytes(), 0u);
}

// Unlike a discard, a reset also ends the dropping. The bytes that follow count as a new line, so
// @OK is delivered and not swallowed as the rest of the old one.
TEST(LineSplitterDiscardTest, reset_forgetsOverlongLineBeingDropped)
{
    LineSplitter splitter;
    splitter.append(Long1024.data(), Long1024.size());
    std::string line;
    splitter.takeLine("\n", 1023, line);
    splitter.reset();
    const std::string next = "@OK\n";
    splitter.append(next.data(), next.size());
    ASSERT_EQ(splitter.takeLine("\n", 1023, line), Outcome::Line);
    EXPECT_EQ(line, "@OK");
}

// Raw reads ignore terminators. Six bytes with room for four give abcd and then ef, and the
// returned count is the only sign of how much of the buffer is valid.
TEST(LineSplitterRawTest, takeBytes_givesOldestFirstUpToCapacity)
{
    LineSplitter splitter;
    splitter.append("abcdef", 6);
    char out[4] = {};
    EXPECT_EQ(splitter.takeBytes(out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(splitter.takeBytes(out, 4), 2u);
    EXPECT_EQ(std::string(out, 2), "ef");
}

} // namespace
