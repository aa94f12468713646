// The simulator's request log keeps the last requests in memory and streams
// every one to a file when asked, through a real simulated board.
#include "BoardSimulator.h"
#include "CaseName.h"
#include "PortClient.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace std::chrono_literals;

namespace {

// An upper limit for slow machines; receiveLines() returns as soon as the expected lines are in.
constexpr auto AnswerWait = 3000ms;

// A log capacity and the requests that should still be held after five were sent, oldest first.
struct RingCase {
    std::size_t capacity;
    std::vector<std::string> held;
};

void PrintTo(const RingCase& c, std::ostream* out)
{
    *out << testsupport::caseName("capacity", c.capacity);
}

// Reads the whole file without line ends. A file that cannot be opened gives an empty list, which
// the size check then catches.
std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

class RequestLogTest : public testing::TestWithParam<RingCase> {
protected:
    TempFolder m_folder;
};

} // namespace

// With capacity 2 only @AR04 and the handshake stay in memory, while the file must hold all five.
// Capacity 0 keeps none, and 9 is never filled.
TEST_P(RequestLogTest, fiveRequests_keepTheLastCapacityAndStreamEveryOne)
{
    const RingCase& c = GetParam();
    boardsim::SimulatorOptions options;
    options.portFolder = m_folder.ports();
    options.requestLogCapacity = c.capacity;
    options.requestLogFile = m_folder.path() + "/requests.log";
    boardsim::BoardSimulator board(options);
    PortClient client(board.linkPath());
    const std::vector<std::string> sent{"@AR01", "@AR02", "@AR03", "@AR04", "@ "};
    for (const std::string& request : sent) {
        client.send(request);
        // A read request answers with data and acknowledgement, the handshake with one line.
        // Taking the full answer keeps the exchanges apart.
        ASSERT_FALSE(client.receiveLines(request == "@ " ? 1 : 2, AnswerWait).empty());
    }
    EXPECT_EQ(board.requests().lines(), c.held);

    // The board is still running here, so the test relies on each line reaching the file before
    // its request is answered.
    const std::vector<std::string> streamed = fileLines(options.requestLogFile);
    ASSERT_EQ(streamed.size(), sent.size());
    long previousUs = -1;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // The first space ends the time stamp. The handshake contains a space itself, so searching
        // from the back would cut it apart.
        const std::size_t space = streamed[i].find(' ');
        ASSERT_NE(space, std::string::npos) << streamed[i];
        EXPECT_EQ(streamed[i].substr(space + 1), sent[i]);
        const long sinceStartUs = std::stol(streamed[i].substr(0, space));
        // Equal stamps are allowed, as two requests may fall within the same microsecond.
        EXPECT_GE(sinceStartUs, previousUs);
        previousUs = sinceStartUs;
    }
}

INSTANTIATE_TEST_SUITE_P(Ring, RequestLogTest,
                         testing::Values(RingCase{0, {}}, RingCase{2, {"@AR04", "@ "}},
                                         RingCase{5, {"@AR01", "@AR02", "@AR03", "@AR04", "@ "}},
                                         RingCase{9, {"@AR01", "@AR02", "@AR03", "@AR04", "@ "}}),
                         testsupport::ParamName());

// A missing parent folder is not created; the constructor throws instead of running without the
// file.
TEST(RequestLogFile, unopenable_failsTheSimulatorsStart)
{
    TempFolder folder;
    boardsim::SimulatorOptions options;
    options.portFolder = folder.ports();
    options.requestLogFile = folder.path() + "/no/such/folder/requests.log";
    EXPECT_THROW(boardsim::BoardSimulator board(options), std::runtime_error);
}
