// Figures for the serial-port module over a pseudo-terminal, against the
// board simulator:
//  1. the round trip of one request line and one answer line through the
//     module, against a minimal raw termios loop doing the same (goal: the
//     module takes at most 1.2 times as long);
//  2. exchanges per second at an emulated 115200 baud, against the wire limit
//     of 11,520 bytes per second (goal: at least 0.9 of it).
#include "BoardSimulator.h"
#include "MachineLoad.h"
#include "PortModule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// 20 blocks of 500 give each client 10,000 round trips.
constexpr int RoundTripBlocks = 20;
constexpr int RoundTripsPerBlock = 500;
constexpr auto ThroughputRun = std::chrono::seconds(3);
// Ten bits carry one byte at 8N1: a start bit, eight data bits and a stop bit.
constexpr double WireBytesPerSecond = 115200.0 / 10.0;

// Does not return, so the code after a failed check can rely on what was checked.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "comlink_bench: %s\n", what.c_str());
    std::exit(1);
}

// What a program does without the module: raw mode, write, poll, read.
class RawTermiosLoop {
public:
    explicit RawTermiosLoop(const std::string& path)
    {
        // O_NOCTTY keeps the port from becoming the program's controlling terminal. With
        // O_NONBLOCK the open does not wait for a carrier, and exchange() does its waiting in
        // poll.
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios settings{};
        if (m_fd < 0 || tcgetattr(m_fd, &settings) != 0)
            fail("cannot open " + path);
        // Raw mode switches off echo, line editing and line-feed translation, which would
        // otherwise alter the bytes of the exchange.
        cfmakeraw(&settings);
        cfsetspeed(&settings, B115200);
        tcsetattr(m_fd, TCSANOW, &settings);
    }
    ~RawTermiosLoop() { close(m_fd); }

    // Sends the request line, reads until `answerLines` line feeds came.
    void exchange(const std::string& request, int answerLines)
    {
        const std::string line = request + "\n";
        // A partial write counts as a failure too, as there is no loop to send the rest.
        if (write(m_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            fail("raw write");
        // A read may bring part of a line or several at once, so line feeds are counted, not
        // reads: "@0500\n@OK\n" in one chunk adds 2 and ends the loop.
        for (int lineFeeds = 0; lineFeeds < answerLines;) {
            pollfd ready{m_fd, POLLIN, 0};
            // The second is allowed for each wait, not for the whole exchange.
            if (poll(&ready, 1, 1000) != 1)
                fail("raw read timed out");
            char chunk[64];
            const ssize_t count = read(m_fd, chunk, sizeof chunk);
            lineFeeds +=
                static_cast<int>(std::count(chunk, chunk + std::max<ssize_t>(count, 0), '\n'));
        }
    }

private:
    int m_fd = -1;
};

// Gives the module the same exchange() as RawTermiosLoop, so that runExchanges can drive either.
class ModulePort {
public:
    explicit ModulePort(const std::string& path) : m_port(PortModule::create(path))
    {
        if (!m_port || m_port->Initialize() != ZR::Ok)
            fail("the module cannot open " + path);
    }

    // Sends the request line, reads `answerLines` answer lines.
    void exchange(const std::string& request, int answerLines)
    {
        if (m_port->SetCommand(request.c_str(), "\n") != ZR::Ok)
            fail("module send");
        // The module is asked once per answer line, where the raw loop may take several lines in
        // one read.
        for (int line = 0; line < answerLines; ++line) {
            char answer[ZR::MaxStrLength] = {};
            if (m_port->GetAnswer(answer, sizeof answer, "\n") != ZR::Ok)
                fail("module answer");
        }
    }

private:
    PortModule::Port m_port;
};

double medianUs(std::vector<double> samples)
{
    // Works on its own copy, so the caller's samples keep their order. At least one sample is
    // needed; an even count takes the upper of the two middle ones, index 5000 of 10,000.
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void timeEach(int count, const std::function<void()>& roundTrip, std::vector<double>& samplesUs)
{
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        roundTrip();
        // The end time is taken before push_back runs, so storing the sample is not part of it.
        samplesUs.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
}

boardsim::SimulatorOptions simulatorOptions(const std::string& folder, unsigned baudRate)
{
    boardsim::SimulatorOptions options;
    options.portFolder = folder;
    options.portName = "bench-" + std::to_string(baudRate);
    options.baudRate = baudRate;
    return options;
}

struct RoundTrip {
    double moduleUs;
    double rawUs;
};

RoundTrip measureRoundTrip(const std::string& folder)
{
    // Rate 0 runs the simulator unpaced, so that the clients' own cost is not hidden behind the
    // wire time.
    boardsim::BoardSimulator board(simulatorOptions(folder, 0));
    std::vector<double> moduleUs;
    std::vector<double> rawUs;
    // Blocks alternate, so that drift of the machine hits both alike.
    for (int block = 0; block < RoundTripBlocks; ++block) {
        {
            // The inner scope closes the module's port before the raw loop opens the same link;
            // two open readers could take each other's answers. Opening is outside the timed part.
            ModulePort port(board.linkPath());
            timeEach(
                RoundTripsPerBlock, [&] { port.exchange("@ ", 1); }, moduleUs);
        }
        RawTermiosLoop raw(board.linkPath());
        timeEach(
            RoundTripsPerBlock, [&] { raw.exchange("@ ", 1); }, rawUs);
    }
    const double module = medianUs(moduleUs);
    const double raw = medianUs(rawUs);
    std::printf("Round trip \"@ \" -> \"@OK\" on a pseudo-terminal, simulator unpaced, medians\n");
    std::printf("  module (SetCommand + GetAnswer)   %8.1f us\n", module);
    std::printf("  raw termios loop                  %8.1f us\n", raw);
    std::printf("  ratio module / raw                %8.2f   (goal <= 1.2)\n\n", module / raw);
    return {module, raw};
}

struct Throughput {
    double perSecond;
    double medianUs;
    double fastestUs;
};

template <class Client>
Throughput runExchanges(Client& client, const std::string& request, int answerLines)
{
    std::vector<double> exchangeUs;
    const auto start = Clock::now();
    // The clock is checked before each exchange, so the last one may end after the 3 seconds. The
    // rate therefore uses the time that really passed.
    while (Clock::now() - start < ThroughputRun)
        timeEach(
            1, [&] { client.exchange(request, answerLines); }, exchangeUs);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {exchangeUs.size() / seconds, medianUs(exchangeUs),
            *std::min_element(exchangeUs.begin(), exchangeUs.end())};
}

void printThroughput(const char* client, const Throughput& measured, double limit)
{
    // The figure in brackets is the wire time over the median: at 720 exchanges/s the wire needs
    // 1389 us, so a median of 1500 us gives 0.926.
    std::printf("  %-7s %7.1f exchanges/s = %.3f of the limit; one exchange %.0f us median"
                " (%.3f), %.0f us fastest\n",
                client, measured.perSecond, measured.perSecond / limit, measured.medianUs,
                1e6 / limit / measured.medianUs, measured.fastestUs);
}

struct ThroughputFigures {
    double modulePerSecond;
    double rawPerSecond;
    double wireLimitPerSecond;
};

ThroughputFigures measureThroughput(const std::string& folder, const std::string& request,
                                    int answerLines, std::size_t wireBytes)
{
    boardsim::BoardSimulator board(simulatorOptions(folder, 115200));
    Throughput module{};
    {
        ModulePort port(board.linkPath());
        module = runExchanges(port, request, answerLines);
    }
    RawTermiosLoop raw(board.linkPath());
    const Throughput rawLoop = runExchanges(raw, request, answerLines);

    // Request and answer bytes are added, as the answer follows the request. 16 bytes give 11520 /
    // 16 = 720 exchanges/s, 11 bytes about 1047.
    const double limit = WireBytesPerSecond / static_cast<double>(wireBytes);
    std::printf("Exchanges at 115200 baud 8N1: \"%s\", %zu bytes on the line, wire limit %.1f/s"
                " (%.0f us each); goal >= 0.9\n",
                request.c_str(), wireBytes, limit, 1e6 / limit);
    printThroughput("module", module, limit);
    printThroughput("raw", rawLoop, limit);
    std::printf("\n");
    return {module.perSecond, rawLoop.perSecond, limit};
}

} // namespace

int main()
{
    // mkdtemp replaces the Xs in place, so this must be a writable array; afterwards it holds the
    // folder's path.
    char pattern[] = "/tmp/lucivo-bench-XXXXXX";
    if (!mkdtemp(pattern))
        fail("no temporary folder");
    const std::string folder = std::string(pattern) + "/ports";
    const RoundTrip roundTrip = measureRoundTrip(folder);
    // "@AR01\n" and "@0500\n@OK\n"; "@AE01T\n" and "@OK\n".
    const ThroughputFigures read = measureThroughput(folder, "@AR01", 2, 6 + 10);
    const ThroughputFigures power = measureThroughput(folder, "@AE01T", 1, 7 + 4);
    // The last line, read by scripts/bench.
    std::printf("round_trip_us=%.1f raw_round_trip_us=%.1f read_per_s=%.1f read_raw_per_s=%.1f"
                " read_wire_per_s=%.1f power_per_s=%.1f power_raw_per_s=%.1f"
                " power_wire_per_s=%.1f\n",
                roundTrip.moduleUs, roundTrip.rawUs, read.modulePerSecond, read.rawPerSecond,
                read.wireLimitPerSecond, power.modulePerSecond, power.rawPerSecond,
                power.wireLimitPerSecond);
    std::printf("%s\n", benchsupport::machineLoad().c_str());
    // rmdir removes only empty folders, so the inner one goes first. The simulators are gone by
    // now, each destroyed when its measurement returned.
    rmdir(folder.c_str());
    rmdir(pattern);
    return 0;
}
