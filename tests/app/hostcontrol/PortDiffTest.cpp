/*
 * Passes a series of port scans to one PortDiff and checks which ports the last scan gives as
 * added and as removed. The earlier scans of a case only build up what the last one is compared
 * with.
 */
#include "PortDiff.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ScanCase {
    const char* name;
    std::vector<QStringList> scans;
    // What the last scan gives.
    QStringList added;
    QStringList removed;
};

void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

class PortDiffScans : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PortDiffScans, lastScan_givesWhatCameAndWent)
{
    const ScanCase& c = GetParam();
    PortDiff diff;
    PortChanges changes;
    // Overwritten by each scan, so only the last result is checked. In wentAndCameBack the empty
    // second scan makes ttyUSB0 count as added again in the third.
    for (const QStringList& ports : c.scans)
        changes = diff.update(ports);
    // List equality minds the order: allWent expects ttyS0 before ttyUSB0.
    EXPECT_EQ(changes.added, c.added);
    EXPECT_EQ(changes.removed, c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortDiffScans,
    ::testing::Values(ScanCase{"firstScan", {{"ttyS0", "ttyUSB0"}}, {"ttyS0", "ttyUSB0"}, {}},
                      ScanCase{"emptyFirstScan", {{}}, {}, {}},
                      ScanCase{"sameAgain", {{"ttyS0", "ttyUSB0"}, {"ttyUSB0", "ttyS0"}}, {}, {}},
                      ScanCase{"oneCameOneWent",
                               {{"ttyS0", "ttyUSB0"}, {"ttyS0", "ttyACM0"}},
                               {"ttyACM0"},
                               {"ttyUSB0"}},
                      ScanCase{"allWent", {{"ttyS0", "ttyUSB0"}, {}}, {}, {"ttyS0", "ttyUSB0"}},
                      ScanCase{"wentAndCameBack", {{"ttyUSB0"}, {}, {"ttyUSB0"}}, {"ttyUSB0"}, {}},
                      ScanCase{"caseMatters", {{"ttyusb0"}, {"ttyUSB0"}}, {"ttyUSB0"}, {"ttyusb0"}},
                      ScanCase{"namedTwiceInOneScan", {{}, {"ttyS0", "ttyS0"}}, {"ttyS0"}, {}}),
    testsupport::ParamName());

} // namespace
