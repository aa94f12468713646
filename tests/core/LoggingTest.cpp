// Core logging: cutting entries into packets, synchronous and background
// delivery, and the log stream.
#include "CaseName.h"
#include "GenericLogStream.h"
#include "LogManager.h"
#include "LoggerName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace zr::logging;

// One text and the packets expected from it, in order, each as its state and its text.
struct PacketsCase {
    std::string text;
    std::vector<std::pair<PacketState, std::string>> packets;
};

// ParamName reaches this through PrintToString, so the text alone names the case and two cases
// must not share one. The 127 "a" followed by "bc" become "a_times127_bc".
void PrintTo(const PacketsCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.text);
}

class PacketCuttingTest : public ::testing::TestWithParam<PacketsCase> {};

TEST_P(PacketCuttingTest, text_isCutAtBreaksAndFullPackets)
{
    GenericPacketArray packets;
    // The logger name, level and time stamp only fill the metadata. The comparison below looks at
    // state and text, so the current time cannot change the result.
    appendPackets(packets, {{"L"}, {LogInfo}, StampData::now()}, GetParam().text);
    std::vector<std::pair<PacketState, std::string>> cut;
    for (const Packet& packet : packets)
        cut.emplace_back(packet.state, packet.text);
    EXPECT_EQ(cut, GetParam().packets);
}

// Exactly one full packet: one more character has to go into a second packet, marked
// AfterFullPacket.
const std::string chars127(127, 'a');

// "\r\n" counts as one break, and a lone "\r" or "\n" as one each. A break between two others
// gives an empty packet, while breaks at the end give none. A break right after 127 characters
// leads straight to AfterLineBreak, with no empty AfterFullPacket in between.
INSTANTIATE_TEST_SUITE_P(
    Texts, PacketCuttingTest,
    ::testing::Values(
        PacketsCase{"", {{FirstPacket, ""}}}, PacketsCase{"one line", {{FirstPacket, "one line"}}},
        PacketsCase{"a\r\nb\rc\nd",
                    {{FirstPacket, "a"},
                     {AfterLineBreak, "b"},
                     {AfterLineBreak, "c"},
                     {AfterLineBreak, "d"}}},
        PacketsCase{"a\n\nb", {{FirstPacket, "a"}, {AfterLineBreak, ""}, {AfterLineBreak, "b"}}},
        PacketsCase{"trailing\n\n", {{FirstPacket, "trailing"}}},
        PacketsCase{"\n", {{FirstPacket, ""}}}, PacketsCase{chars127, {{FirstPacket, chars127}}},
        PacketsCase{chars127 + "bc", {{FirstPacket, chars127}, {AfterFullPacket, "bc"}}},
        PacketsCase{chars127 + "\nz", {{FirstPacket, chars127}, {AfterLineBreak, "z"}}}),
    testsupport::ParamName());

// Keeps the text of each packet, without joining the packets of one entry. The mutex guards the
// list because an asynchronous sink is fed by a background thread while the test reads.
class CollectingSink : public GenericSink {
public:
    void consume(const GenericPacketArray& packets) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Packet& packet : packets)
            texts_.push_back(packet.text);
        arrived_.notify_all();
    }
    // Counts packets, not entries, and includes those that came before the call. Gives false after
    // ten seconds, so a lost entry fails the test instead of hanging it.
    bool waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return texts_.size() >= count; });
    }
    std::vector<std::string> texts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copy is made under the lock, so the caller can compare it while more packets arrive.
        return texts_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> texts_;
};

TEST(LoggingTest, asynchronousSink_getsEntriesFromBackgroundThreadInOrder)
{
    zr::LogManager manager;
    auto sink = std::make_shared<CollectingSink>();
    manager.addSink(sink, SinkMode::Asynchronous);
    const Logger logger = manager.newLogger("Test");
    logger(LogInfo, "first");
    logger(LogError, "second\nthird");
    // Two entries, but three packets: the line break cuts the second entry in two.
    ASSERT_TRUE(sink->waitFor(3));
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(LoggingTest, stoppingLoggingCore_deliversWhatIsQueued)
{
    auto sink = std::make_shared<CollectingSink>();
    {
        // The inner scope destroys the logging core before the count is read. There is no waitFor
        // on purpose: destruction itself has to deliver the whole queue, and the sink outlives it.
        GenericLoggingCore loggingCore;
        loggingCore.addSink(sink, SinkMode::Asynchronous);
        for (int entry = 0; entry < 100; ++entry)
            loggingCore.log("Test", LogDebug, std::to_string(entry));
    }
    EXPECT_EQ(sink->texts().size(), 100u);
}

// Keeps info and up, as the application's sink leaves the core's debug lines out.
class InfoAndUpSink : public CollectingSink {
public:
    bool takes(const char*, LogLevel level) const override { return level >= LogInfo; }
};

TEST(LoggingTest, entryThatNoSinkTakes_reachesNoSink)
{
    zr::LogManager manager;
    auto queued = std::make_shared<InfoAndUpSink>();
    auto atOnce = std::make_shared<InfoAndUpSink>();
    manager.addSink(queued, SinkMode::Asynchronous);
    manager.addSink(atOnce, SinkMode::Synchronous);
    const Logger logger = manager.newLogger("Test");
    // A caller can ask before it builds the line.
    EXPECT_FALSE(logger.takes(LogDebug));
    EXPECT_TRUE(logger.takes(LogInfo));
    logger(LogDebug, "left out");
    logger(LogInfo, "kept");
    // "kept" is logged after "left out", so an entry wrongly let through would stand before it in
    // the list. This shows the absence without waiting for a fixed time.
    ASSERT_TRUE(queued->waitFor(1));
    EXPECT_EQ(queued->texts(), std::vector<std::string>{"kept"});
    EXPECT_EQ(atOnce->texts(), std::vector<std::string>{"kept"});
}

// The sinks decide together whether an entry is delivered, and then each sink gets it. "debug"
// therefore reaches the picky sink too, whose consume does not filter by level.
TEST(LoggingTest, entryThatOneSinkTakes_reachesEverySinkToPickFrom)
{
    zr::LogManager manager;
    auto picky = std::make_shared<InfoAndUpSink>();
    auto everything = std::make_shared<CollectingSink>();
    manager.addSink(picky, SinkMode::Asynchronous);
    manager.addSink(everything, SinkMode::Asynchronous);
    const Logger logger = manager.newLogger("Test");
    EXPECT_TRUE(logger.takes(LogDebug));
    logger(LogDebug, "debug");
    ASSERT_TRUE(everything->waitFor(1));
    ASSERT_TRUE(picky->waitFor(1));
    EXPECT_EQ(picky->texts(), std::vector<std::string>{"debug"});
}

// The logger is made from the manager, so it must stay declared after it. The sink is added later,
// in SetUp, and is synchronous, so tests read its texts without waiting.
class SynchronousSinkTest : public ::testing::Test {
protected:
    void SetUp() override { manager.addSink(sink, SinkMode::Synchronous); }

    zr::LogManager manager;
    std::shared_ptr<CollectingSink> sink = std::make_shared<CollectingSink>();
    const Logger logger = manager.newLogger("Test");
};

TEST_F(SynchronousSinkTest, removedSink_getsNothingMore)
{
    logger(LogInfo, "kept");
    manager.removeSink(sink, SinkMode::Synchronous);
    logger(LogInfo, "dropped");
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"kept"});
}

TEST_F(SynchronousSinkTest, logStream_sendsOneEntryWithNumbersEvenWhenEmpty)
{
    // The unnamed stream ends with this statement and sends its entry then. The empty one below
    // needs a scope of its own to end before the check.
    GenericLogStream(logger, LogInfo) << "Will initialize " << 3 << " devices, " << 2.5;
    {
        GenericLogStream empty(logger, LogInfo);
    }
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{"Will initialize 3 devices, 2.5", ""}));
}

TEST(LoggingTest, loggerNames_areInternedOnce)
{
    // The second name is put together at run time in its own buffer, so equality cannot come from
    // two identical literals being merged.
    EXPECT_EQ(internLoggerName("Core"), internLoggerName(std::string("Co") + "re"));
    EXPECT_NE(internLoggerName("Core"), internLoggerName("App"));
}

} // namespace
