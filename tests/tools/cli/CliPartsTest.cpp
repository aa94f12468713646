// The command line's plain parts: its arguments and the run report.
#include "CaseName.h"
#include "CliOptions.h"
#include "RunReport.h"

#include <QDateTime>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// One command line and whether the parser should take it; name is what identifies the row when it
// fails.
struct ArgumentCase {
    std::string name;
    QStringList arguments;
    bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ArgumentCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out)
{
    *out << c.name;
}

class CliArgumentsTest : public testing::TestWithParam<ArgumentCase> {};

// Holds both results of parseCliArguments to the same flag: options come back exactly when the
// fault text stays empty. A refusal without a message fails here, and so does an accepted command
// that leaves one.
TEST_P(CliArgumentsTest, acceptsOnlyWholeCommands)
{
    const ArgumentCase& c = GetParam();
    QString fault;
    EXPECT_EQ(parseCliArguments(c.arguments, fault).has_value(), c.accepted) << fault.toStdString();
    EXPECT_EQ(fault.isEmpty(), c.accepted);
}

// The accepted rows show that a general option may stand before the command or after it. The
// refused rows mostly break one rule at a time: "set 3" names a channel but no change, "set --on"
// a change but no channel. GoogleTest needs the generated names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliArgumentsTest,
    testing::Values(ArgumentCase{"ports", {"ports"}, true},
                    ArgumentCase{"stateJsonDirect",
                                 {"--json", "state", "--port", "led-sim", "--board", "laser"},
                                 true},
                    ArgumentCase{"setEverything",
                                 {"set", "3", "--on", "--intensity", "12.5", "--duty", "30",
                                  "--period", "20", "--pwm", "on"},
                                 true},
                    ArgumentCase{"setShutter", {"set", "1", "--shutter", "close"}, true},
                    ArgumentCase{"runLooped", {"run", "seq.json", "--loop", "3"}, true},
                    ArgumentCase{"watch", {"watch", "--socket", "/tmp/x.sock"}, true},
                    ArgumentCase{"noCommand", {"--json"}, false},
                    ArgumentCase{"unknownCommand", {"blink"}, false},
                    ArgumentCase{"unknownOption", {"state", "--colour"}, false},
                    ArgumentCase{"setNothing", {"set", "3"}, false},
                    ArgumentCase{"setNoChannel", {"set", "--on"}, false},
                    ArgumentCase{"setChannelWord", {"set", "two", "--on"}, false},
                    ArgumentCase{"onAndOff", {"set", "1", "--on", "--off"}, false},
                    ArgumentCase{"intensityWord", {"set", "1", "--intensity", "half"}, false},
                    ArgumentCase{"pwmMaybe", {"set", "1", "--pwm", "maybe"}, false},
                    ArgumentCase{"valueMissing", {"state", "--port"}, false},
                    ArgumentCase{"boardLamp", {"state", "--board", "lamp"}, false},
                    ArgumentCase{"runNoFile", {"run"}, false},
                    ArgumentCase{"plan", {"plan", "seq.json"}, true},
                    ArgumentCase{"planNoFile", {"plan"}, false},
                    ArgumentCase{"negativeLoop", {"run", "f.json", "--loop", "-1"}, false},
                    ArgumentCase{"extraArgument", {"off", "now"}, false}),
    testsupport::ParamName());

// A relative path means something only in the working directory of the process that was given it,
// so the parser resolves the path before another process can be handed it. The pass count 0 is
// accepted and kept as 0, whereas -1 is refused in the table above.
TEST(CliArguments, runFileIsMadeAbsoluteForTheWindow)
{
    QString fault;
    const std::optional<CliOptions> options =
        parseCliArguments({"run", "seq.json", "--loop", "0"}, fault);
    // Stops the test here, since reading through an empty optional below would be undefined
    // behaviour.
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->file.startsWith('/'));
    EXPECT_TRUE(options->file.endsWith("/seq.json"));
    EXPECT_EQ(options->passes, 0);
}

// One log line and what should be read from it; the fields after read count only when read is
// true.
struct LogLineCase {
    std::string name;
    std::string line;
    bool read;
    int channel;
    bool on;
    bool failed;
    std::string lateness;
    // Zero cannot mark an absent time, because a switch planned for the very start has 0 as its
    // real value.
    qint64 plannedMs = -1; // -1: none given
    bool unplanned = false;
};

void PrintTo(const LogLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunLogLineTest : public testing::TestWithParam<LogLineCase> {};

TEST_P(RunLogLineTest, readsTheSwitchItReports)
{
    const LogLineCase& c = GetParam();
    const std::optional<LoggedSwitch> logged = parseRunLogLine(QString::fromStdString(c.line));
    ASSERT_EQ(logged.has_value(), c.read);
    // A line that reports no switch gives an empty optional, so there are no fields to compare.
    if (!c.read)
        return;
    EXPECT_EQ(logged->channel, c.channel);
    EXPECT_EQ(logged->on, c.on);
    EXPECT_EQ(logged->failed, c.failed);
    EXPECT_EQ(logged->lateness.toStdString(), c.lateness);
    // Folds an absent time into the -1 of the table, so one comparison covers rows with and
    // without a planned time.
    EXPECT_EQ(logged->plannedMs.value_or(-1), c.plannedMs);
    EXPECT_EQ(logged->unplanned, c.unplanned);
    // The readable rows share this time stamp; a row with another one would need its own expected
    // field.
    EXPECT_EQ(logged->loggedAt, "2026-01-02 10:00:01.500");
}

// Direction and outcome are read apart: "open failed" still has on set, with failed beside it. The
// bracketed part splits at the comma, so "(+10.250 s, 0.8 ms late)" gives 10250 ms and the text
// "0.8 ms late". "(run stopped)" gives neither, but marks the switch as unplanned.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunLogLineTest,
    testing::Values(
        LogLineCase{"open", "2026-01-02 10:00:01.500 : Channel:3 open, current value:30", true, 3,
                    true, false, ""},
        LogLineCase{"close", "2026-01-02 10:00:01.500 : Channel:12 close", true, 12, false, false,
                    ""},
        LogLineCase{"openFailed", "2026-01-02 10:00:01.500 : Channel:3 open failed", true, 3, true,
                    true, ""},
        LogLineCase{"closeFailed", "2026-01-02 10:00:01.500 : Channel:1 close failed", true, 1,
                    false, true, ""},
        LogLineCase{"withLateness",
                    "2026-01-02 10:00:01.500 : Channel:2 close (+10.250 s, 0.8 ms late)", true, 2,
                    false, false, "0.8 ms late", 10250},
        LogLineCase{"openWithLateness",
                    "2026-01-02 10:00:01.500 : Channel:2 open, current value:12.5 (+0.000 s, 1.0 "
                    "ms late)",
                    true, 2, true, false, "1.0 ms late", 0},
        LogLineCase{"stopped", "2026-01-02 10:00:01.500 : Channel:4 close (run stopped)", true, 4,
                    false, false, "", -1, true},
        LogLineCase{"other", "2026-01-02 10:00:01.500 : expose start", false, 0, false, false, ""},
        LogLineCase{"empty", "", false, 0, false, false, ""}),
    testsupport::ParamName());

// One sequence with two used steps: channel 1 is on from 0 to 2000 ms and channel 2 from 500 to
// 1000 ms. That makes four switches a pass; the third step has bUse off and must add none. The
// expected counts and times in the tests below rest on these numbers.
SequenceList twoStepSequence()
{
    SeqChannelItem first;
    first.bUse = true;
    first.channel = 1;
    first.waitTimeMs = 0;
    first.runTimeMs = 2000;
    first.seqName = "expose";
    SeqChannelItem second = first;
    second.channel = 2;
    second.waitTimeMs = 500;
    second.runTimeMs = 500;
    SeqChannelItem unused = first;
    unused.channel = 3;
    unused.bUse = false;
    return {SeqChannelList{first, second, unused}};
}

// Builds an entry as if read from the log, with no planned time and not marked unplanned; tests
// that need either set it afterwards.
LoggedSwitch logged(int channel, bool on, bool failed = false)
{
    LoggedSwitch entry;
    entry.channel = channel;
    entry.on = on;
    entry.failed = failed;
    return entry;
}

// Two used steps, on and off, over two passes make 8 planned switches. Channel 2 goes off at 1000
// ms, before channel 1 at 2000 ms, although its step is listed later, so the table has to be
// sorted by time and not by step.
TEST(RunReport, plansEveryUsedSwitchInTimeOrderForEachPass)
{
    RunReport report(twoStepSequence(), 2);
    EXPECT_EQ(report.total(), 8);
    const QString table = report.table();
    EXPECT_LT(table.indexOf("2        on      +0.500 s"),
              table.indexOf("2        off     +1.000 s"));
    EXPECT_LT(table.indexOf("2        off     +1.000 s"),
              table.indexOf("1        off     +2.000 s"));
    EXPECT_TRUE(table.endsWith("0 of 8 switches carried out\n"));
}

// Three of the four planned switches leave the report incomplete; the fourth turns allCarriedOut
// and the "ok" of the JSON true together.
TEST(RunReport, countsOnlyCarriedOutSwitches)
{
    RunReport report(twoStepSequence(), 1);
    report.record(logged(1, true));
    report.record(logged(2, true));
    report.record(logged(2, false));
    EXPECT_EQ(report.carriedOut(), 3);
    EXPECT_FALSE(report.allCarriedOut());
    report.record(logged(1, false));
    EXPECT_TRUE(report.allCarriedOut());
    EXPECT_TRUE(report.json().value("ok").toBool());
}

TEST(RunReport, aFailedSwitchOnIsNotCountedAsDone)
{
    RunReport report(twoStepSequence(), 1);
    // The engine logs a switch-on before it goes out and its failure after.
    report.record(logged(1, true));
    // This has the same channel and direction as the entry before, so the report must amend that
    // switch and take back its count, not look for a further switch to fill.
    report.record(logged(1, true, true));
    EXPECT_EQ(report.carriedOut(), 0);
    EXPECT_TRUE(report.table().contains("FAILED"));
}

// The count moves from 1 to 2 only at the last entry. The stop's switch-off and a switch-on
// carrying 700 ms match nothing planned, while 500 ms is the time planned for channel 2 to go on.
TEST(RunReport, aStopsSwitchOffIsNoPlannedSwitchAndPlannedTimesPickTheirSwitch)
{
    RunReport report(twoStepSequence(), 2);
    LoggedSwitch secondPassOn = logged(2, true);
    secondPassOn.plannedMs = 500;
    report.record(logged(1, true));
    LoggedSwitch stopped = logged(1, false);
    // Without this mark the entry would look like channel 1's planned switch-off at 2000 ms and be
    // counted.
    stopped.unplanned = true;
    report.record(stopped);
    EXPECT_EQ(report.carriedOut(), 1);
    LoggedSwitch wrongTime = logged(2, true);
    wrongTime.plannedMs = 700;
    report.record(wrongTime);
    EXPECT_EQ(report.carriedOut(), 1);
    report.record(secondPassOn);
    EXPECT_EQ(report.carriedOut(), 2);
    // The stop's switch-off shows as what it was, not as a switch never reached.
    EXPECT_TRUE(report.table().contains("off (stop)"));
}

// The log writes local time without a zone and lateness as text; the JSON has to give an absolute
// time and a plain number.
TEST(RunReport, jsonGivesLatenessInMillisecondsAndTimesInUtc)
{
    RunReport report(twoStepSequence(), 1);
    LoggedSwitch on = logged(1, true);
    on.loggedAt = "2026-01-02 10:00:01.500";
    on.plannedMs = 0;
    on.lateness = "0.8 ms late";
    report.record(on);
    // Channel 1 going on at 0 ms is the earliest planned switch, so it is the first in the array.
    const QJsonObject first = report.json().value("switches").toArray().at(0).toObject();
    EXPECT_EQ(first.value("lateness_ms"), QJsonValue(0.8));
    const QString utc = first.value("logged_at").toString();
    EXPECT_TRUE(utc.endsWith("Z")) << utc.toStdString();
    // Equal QDateTime values mean the same instant, whatever their zones, so the check holds in
    // any time zone the test runs in.
    EXPECT_EQ(QDateTime::fromString(utc, Qt::ISODateWithMs),
              QDateTime::fromString("2026-01-02 10:00:01.500", "yyyy-MM-dd hh:mm:ss.zzz"));
    // The second switch was never recorded. Its key must still be there with a null value: a
    // missing key would read as undefined, for which isNull is false.
    EXPECT_TRUE(
        report.json().value("switches").toArray().at(1).toObject().value("lateness_ms").isNull());
}

} // namespace
