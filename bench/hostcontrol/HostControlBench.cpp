// HostControl against the board simulator at emulated 115200 baud: the time
// from a click (setChannelValue) to its request line at the board while 8
// channels are polled, and what of it is beyond the rest of the exchange in
// flight at the click (the simulator's answer late, and from the answer's end
// to the command) and beyond the exchange just before the command at the
// board (a click that meets a request already on its way waits for it); the
// turnaround from an answer to the next poll request
// beside a raw termios poller's on the same simulator; polling cycles and
// CPU per cycle (the process's, and the poll thread's own from
// /proc/self/task) beside the raw poller doing the same exchanges in the same
// run, on a thread of the poll thread's priority (the channel model hears the
// polling on this thread's event loop, as in the window); and the CPU of the
// process while no board is connected and ports are scanned. The polling and
// idle figures talk to a simulator process of its own, so that the process's
// CPU is HostControl's alone.
#include "BoardWire.h"
#include "ChannelStateModel.h"
#include "HostControl.h"
#include "MachineLoad.h"
#include "RawPoller.h"
#include "ThreadPriority.h"

#include "AnswerShaping.h"
#include "BoardProtocol.h"
#include "BoardSimulator.h"
#include "PortName.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const unsigned BaudRate = 115200;
const int ChannelCount = 8;
// Short rounds taken in turns, and the ratios the median of the rounds'
// own: the kernel's part of a cycle swings with the machine's load from one
// second to the next.
const std::chrono::seconds RateWindow(1);
const int RateRounds = 9;
const std::chrono::seconds IdleWindow(10);
const int LatencySamples = 300;
const char* const SimulatorName = "bench-led";
// The click's simulator paces and stamps above the poll thread's priority,
// as a board's UART is not kept waiting by the machine's load.
const int BoardPriority = 20;

// Hands the board thread's record of one expected line to the caller.
class LineWatch {
public:
    void expect(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_expected = line;
        m_arrived.reset();
    }

    void onRequest(const boardsim::LoggedRequest& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recent.push_back(request);
        if (m_recent.size() > RecentKept)
            m_recent.pop_front();
        if (request.line == m_expected && !m_arrived) {
            m_arrived = request;
            m_arrival.notify_all();
        }
    }

    // The last request the board had received at `time`, if still kept.
    std::optional<boardsim::LoggedRequest> receivedBy(Clock::time_point time)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto request = m_recent.rbegin(); request != m_recent.rend(); ++request) {
            if (request->receivedAt <= time)
                return *request;
        }
        return std::nullopt;
    }

    std::optional<boardsim::LoggedRequest> wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrival.wait_for(lock, timeout, [&] { return m_arrived.has_value(); });
        return m_arrived;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrival;
    std::string m_expected;
    static constexpr std::size_t RecentKept = 16;
    std::optional<boardsim::LoggedRequest> m_arrived;
    std::deque<boardsim::LoggedRequest> m_recent;
};

// Counts finished polling cycles as the window hears of them, on this
// thread, which runs its event loop while it waits as the window's does.
class CycleCounter {
public:
    explicit CycleCounter(HostControl& host) : m_host(host)
    {
        QObject::connect(&host, &HostControl::sigPollCycleDone, &m_context, [this] { ++m_cycles; });
        QObject::connect(
            &host.poller(), &BoardPoller::pollingStarted, &m_context,
            [this] { m_threadId = benchsupport::currentThreadId(); }, Qt::DirectConnection);
    }
    long count() const { return m_cycles; }
    // The poll thread, once it has started polling.
    long threadId() const { return m_threadId; }
    void waitFor(long cycles)
    {
        QEventLoop loop;
        const QMetaObject::Connection counted =
            QObject::connect(&m_host, &HostControl::sigPollCycleDone, &loop, [&] {
                if (m_cycles >= cycles)
                    loop.quit();
            });
        if (m_cycles < cycles)
            loop.exec();
        QObject::disconnect(counted);
    }

private:
    HostControl& m_host;
    QObject m_context;
    long m_cycles = 0;
    std::atomic<long> m_threadId{0};
};

// Runs this thread's event loop for the time given.
void runEventsFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time.count(), &loop, &QEventLoop::quit);
    loop.exec();
}

// Rounds to the nearest index: for 300 values, 0.99 gives 296.51, so index 296, and 1.0 gives the
// maximum. The list must not be empty, which clickFigures checks first.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * double(values.size() - 1) + 0.5)];
}

// The request lines of one whole polling cycle, as the board received them.
std::vector<RawRequest> recordCycle(HostControl& host, boardsim::BoardSimulator& board)
{
    // Waits for polling to be under way, empties the log and lets two more cycles end. The first
    // of them may have begun before the log was emptied, so a single one could lack its beginning.
    CycleCounter cycles(host);
    cycles.waitFor(1);
    board.clearRequests();
    const long before = cycles.count();
    cycles.waitFor(before + 2);
    std::vector<boardsim::LoggedRequest> requests = board.requests().entries();
    boardsim::BoardState state = board.state();
    std::vector<RawRequest> cycle;
    // One whole cycle: after one states query up to the next.
    auto end = std::find_if(requests.begin(), requests.end(),
                            [](const boardsim::LoggedRequest& r) { return r.line == "@AB"; });
    // Steps past the first "@AB" only if there is one, since the end iterator must not be
    // advanced.
    const auto cycleEnd =
        std::find_if(end == requests.end() ? end : end + 1, requests.end(),
                     [](const boardsim::LoggedRequest& r) { return r.line == "@AB"; });
    if (cycleEnd == requests.end())
        return cycle;
    // Starts after the first "@AB" and includes the second, so the query is in the cycle once:
    // from "@AB", x, y, "@AB" it takes x, y, "@AB".
    for (auto request = end + 1; request <= cycleEnd; ++request) {
        const std::size_t i = std::size_t(request - requests.begin());
        // Works out the answer again from a copy of the board's state, because the log holds
        // requests. The newlines in it are the number of answer lines stored with each request.
        const boardsim::BoardReply reply =
            boardsim::answerRequest(requests[i].line, boardsim::BoardKind::Led, state);
        const std::string answer =
            boardsim::answerBytes(reply, boardsim::DataLineOrder::DataFirst, boardsim::Fault::None);
        cycle.push_back({requests[i].line, int(std::count(answer.begin(), answer.end(), '\n'))});
    }
    return cycle;
}

struct ClickFigures {
    double p99Ms = -1.0;
    // Beyond the rest of the exchange in flight when the click came.
    double excessP99Ms = -1.0;
    // Of that: the simulator's last answer byte out after its time, and
    // from then until the simulator read the command (the poll thread's
    // wake-up and work, and the simulator's own wake-up to read).
    double boardLateP99Ms = -1.0;
    double handOverP99Ms = -1.0;
    // Beyond the exchange just before the command at the board: the same,
    // but a click that came while the next request was already on its way
    // to the board (written, not yet read there) waits for that exchange
    // without it counting.
    double beyondExchangeBeforeP99Ms = -1.0;
};

// When the line is free again after request went out, as the wire has it.
Clock::time_point lineFreeAfter(const boardsim::LoggedRequest& request)
{
    // What the board holds does not change an exchange's length here.
    boardsim::BoardState state(ChannelCount);
    const benchsupport::ExchangeWire wire =
        benchsupport::exchangeWire(request.line, boardsim::BoardKind::Led, state, BaudRate);
    return request.receivedAt + wire.request + wire.answer;
}

ClickFigures clickFigures(HostControl& host, LineWatch& watch)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseMs(0, 30);
    std::vector<double> latenciesMs;
    std::vector<double> excessMs;
    std::vector<double> boardLateMs;
    std::vector<double> handOverMs;
    std::vector<double> beyondExchangeBeforeMs;
    int metRequestOnItsWay = 0;
    int lost = 0;
    for (int sample = 0; sample < LatencySamples; ++sample) {
        const int channel = sample % ChannelCount + 1;
        const int percent = sample % 99 + 1;
        char line[16];
        std::snprintf(line, sizeof line, "@AW%02d%04d", channel, percent * 10);
        watch.expect(line);
        const auto posted = Clock::now();
        host.setChannelValue(channel, percent);
        const std::optional<boardsim::LoggedRequest> command = watch.wait(std::chrono::seconds(2));
        if (!command) {
            ++lost;
            continue;
        }
        const Clock::time_point arrived = command->receivedAt;
        const std::optional<boardsim::LoggedRequest> inFlight = watch.receivedBy(posted);
        latenciesMs.push_back(Ms(arrived - posted).count());
        // An answer that ended before the click kept nobody waiting.
        const Clock::time_point answerSent = std::max(posted, command->answerBeforeSentAt);
        boardLateMs.push_back(
            Ms(answerSent - std::max(posted, command->answerBeforeDueAt)).count());
        handOverMs.push_back(Ms(arrived - answerSent).count());
        const Clock::time_point lineFreeAt =
            inFlight ? std::max(posted, lineFreeAfter(*inFlight)) : posted;
        excessMs.push_back(Ms(arrived - lineFreeAt).count());
        const std::optional<boardsim::LoggedRequest> before =
            watch.receivedBy(arrived - std::chrono::nanoseconds(1));
        if (before) {
            beyondExchangeBeforeMs.push_back(
                Ms(arrived - std::max(posted, lineFreeAfter(*before))).count());
            metRequestOnItsWay += before->receivedAt > posted;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    }
    std::printf("click (setChannelValue) to its request line at the board, polling %d channels:\n",
                ChannelCount);
    if (latenciesMs.empty()) {
        std::printf("  no command arrived\n");
        return {};
    }
    std::printf("  samples %zu, lost %d\n", latenciesMs.size(), lost);
    std::printf("  median  %7.2f ms, p99 %7.2f ms, max %7.2f ms\n", percentile(latenciesMs, 0.5),
                percentile(latenciesMs, 0.99), percentile(latenciesMs, 1.0));
    std::printf("  beyond the exchange in flight: median %7.2f ms, p99 %7.2f ms, max %7.2f ms\n",
                percentile(excessMs, 0.5), percentile(excessMs, 0.99), percentile(excessMs, 1.0));
    std::printf("    the board's answer late:     median %7.2f ms, p99 %7.2f ms, max %7.2f ms\n",
                percentile(boardLateMs, 0.5), percentile(boardLateMs, 0.99),
                percentile(boardLateMs, 1.0));
    std::printf("    answer's end to the command: median %7.2f ms, p99 %7.2f ms, max %7.2f ms\n",
                percentile(handOverMs, 0.5), percentile(handOverMs, 0.99),
                percentile(handOverMs, 1.0));
    std::printf("  beyond the exchange just before it: median %7.2f ms, p99 %7.2f ms, max %7.2f ms"
                " (%d clicks met a request on its way)\n",
                percentile(beyondExchangeBeforeMs, 0.5), percentile(beyondExchangeBeforeMs, 0.99),
                percentile(beyondExchangeBeforeMs, 1.0), metRequestOnItsWay);
    return {percentile(latenciesMs, 0.99), percentile(excessMs, 0.99),
            percentile(boardLateMs, 0.99), percentile(handOverMs, 0.99),
            percentile(beyondExchangeBeforeMs, 0.99)};
}

struct Turnaround {
    double medianMs = -1.0;
    double p99Ms = -1.0;
};

// From the end of each answer to the request after it, as the board saw
// them: what a poller takes between two exchanges, its wake-up included,
// and the terminal's and the board's part, which every poller pays.
Turnaround turnaroundFigures(const std::vector<boardsim::LoggedRequest>& requests)
{
    std::vector<double> gapsMs;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        // Polling's own exchanges only, each after an answer it waited for.
        if (requests[i].line.rfind("@AW", 0) == 0
            || requests[i].answerBeforeSentAt <= requests[i - 1].receivedAt)
            continue;
        gapsMs.push_back(Ms(requests[i].receivedAt - requests[i].answerBeforeSentAt).count());
    }
    if (gapsMs.empty())
        return {};
    return {percentile(gapsMs, 0.5), percentile(gapsMs, 0.99)};
}

// Runs poll on a thread of the poll thread's priority, so that both wake alike.
template <typename Poll>
void runRawPoller(Poll poll)
{
    std::thread rawThread([&] {
        raiseThreadPriority("Raw poller");
        poll();
    });
    rawThread.join();
}

struct Rate {
    double cyclesPerSecond = 0.0;
    double cpuMsPerCycle = 0.0; // the whole process
    double threadCpuMsPerCycle = 0.0; // the polling thread alone
    // The polling thread's, in user space and in the kernel (clock ticks).
    double threadUserMsPerCycle = 0.0;
    double threadSystemMsPerCycle = 0.0;
    double threadReadsPerCycle = 0.0;

    void addShare(const Rate& round, int rounds)
    {
        cyclesPerSecond += round.cyclesPerSecond / rounds;
        cpuMsPerCycle += round.cpuMsPerCycle / rounds;
        threadCpuMsPerCycle += round.threadCpuMsPerCycle / rounds;
        threadUserMsPerCycle += round.threadUserMsPerCycle / rounds;
        threadSystemMsPerCycle += round.threadSystemMsPerCycle / rounds;
        threadReadsPerCycle += round.threadReadsPerCycle / rounds;
    }
};

// poll() returns the cycles it saw; threadId names the thread that polls.
template <typename Poll>
Rate measureRate(long threadId, Poll poll)
{
    const auto cpuBefore = benchsupport::processCpuTime();
    const auto threadCpuBefore = benchsupport::threadCpuTime(threadId);
    const benchsupport::UserSystemTime splitBefore = benchsupport::threadUserSystemTime(threadId);
    const long long readsBefore = benchsupport::threadReadCalls(threadId);
    const auto before = Clock::now();
    const long cycles = poll();
    const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
    const double cpuMs = Ms(benchsupport::processCpuTime() - cpuBefore).count();
    const double threadCpuMs = Ms(benchsupport::threadCpuTime(threadId) - threadCpuBefore).count();
    const benchsupport::UserSystemTime splitAfter = benchsupport::threadUserSystemTime(threadId);
    const long long reads = benchsupport::threadReadCalls(threadId) - readsBefore;
    if (cycles <= 0)
        return {};
    return {cycles / seconds,
            cpuMs / cycles,
            threadCpuMs / cycles,
            Ms(splitAfter.user - splitBefore.user).count() / cycles,
            Ms(splitAfter.system - splitBefore.system).count() / cycles,
            double(reads) / cycles};
}

bool waitForFile(const QString& path)
{
    // Up to 500 tries 10 ms apart, so about five seconds. The check after the loop decides, as the
    // file may appear during the last sleep.
    for (int tries = 0; tries < 500 && !QFileInfo::exists(path); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return QFileInfo::exists(path);
}

double idleCpuPercent()
{
    const auto cpuBefore = benchsupport::processCpuTime();
    const auto before = Clock::now();
    // Runs an event loop instead of sleeping, so that events for objects on this thread are still
    // handled and their CPU counted.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(IdleWindow).count(), &loop, &QEventLoop::quit);
    loop.exec();
    // CPU time over elapsed time: 100 ms of CPU in 10 s is 1 percent of one core.
    return 100.0 * Ms(benchsupport::processCpuTime() - cpuBefore).count()
        / Ms(Clock::now() - before).count();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir runtimeFolder;
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toUtf8());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    std::printf("before: %s\n", benchsupport::machineLoad().c_str());
    ClickFigures click;
    Turnaround turnaround;
    Turnaround rawTurnaround;
    std::vector<RawRequest> cycle;
    {
        LineWatch watch;
        boardsim::SimulatorOptions options;
        options.channelCount = ChannelCount;
        options.baudRate = BaudRate;
        options.portName = "click-led";
        options.realTimePriority = BoardPriority;
        options.onRequest = [&watch](const boardsim::LoggedRequest& request) {
            watch.onRequest(request);
        };
        boardsim::BoardSimulator board(options);
        HostControl host;
        if (!host.usartConnect(QString::fromStdString(board.linkPath()))) {
            std::fprintf(stderr, "could not connect to the simulated board\n");
            return 1;
        }
        cycle = recordCycle(host, board);
        board.clearRequests();
        click = clickFigures(host, watch);
        host.disConnect();
        turnaround = turnaroundFigures(board.requests().entries());
        board.clearRequests();
        runRawPoller([&] { rawPollCycles(board.linkPath(), cycle, RateWindow); });
        rawTurnaround = turnaroundFigures(board.requests().entries());
    }
    std::printf("from an answer's last byte to the next request at the board (turnaround):\n");
    std::printf("  HostControl polling:  median %6.3f ms, p99 %6.3f ms\n", turnaround.medianMs,
                turnaround.p99Ms);
    std::printf("  raw poller:           median %6.3f ms, p99 %6.3f ms\n", rawTurnaround.medianMs,
                rawTurnaround.p99Ms);

    QProcess simulator;
    simulator.start(
        QCoreApplication::applicationDirPath() + "/lucivo-boardsim",
        {"--quiet", "--channels", QString::number(ChannelCount), "--name", SimulatorName});
    const QString link =
        QDir(QString::fromStdString(comlink::virtualPortFolder())).filePath(SimulatorName);
    if (!simulator.waitForStarted() || !waitForFile(link)) {
        std::fprintf(stderr, "could not start lucivo-boardsim\n");
        return 1;
    }

    // Taken in turns, so that a change in the machine's load meets both. The
    // channel model hears the polling as the window's does.
    ChannelStateModel channelStates;
    HostControl host;
    channelStates.follow(host);
    CycleCounter cycles(host);
    Rate polled;
    Rate raw;
    std::vector<double> cpuRatios;
    std::vector<double> threadCpuRatios;
    for (int round = 0; round < RateRounds; ++round) {
        if (!host.usartConnect(link)) {
            std::fprintf(stderr, "could not connect to lucivo-boardsim\n");
            return 1;
        }
        cycles.waitFor(cycles.count() + 2);
        const Rate polledRound = measureRate(cycles.threadId(), [&] {
            const long before = cycles.count();
            runEventsFor(RateWindow);
            return cycles.count() - before;
        });
        host.disConnect();
        Rate rawRound;
        runRawPoller([&] {
            rawRound = measureRate(benchsupport::currentThreadId(), [&] {
                return rawPollCycles(link.toStdString(), cycle, RateWindow);
            });
        });
        polled.addShare(polledRound, RateRounds);
        raw.addShare(rawRound, RateRounds);
        cpuRatios.push_back(polledRound.cpuMsPerCycle / rawRound.cpuMsPerCycle);
        threadCpuRatios.push_back(polledRound.threadCpuMsPerCycle / rawRound.threadCpuMsPerCycle);
    }

    boardsim::BoardState state(ChannelCount);
    std::chrono::nanoseconds cycleWire{0};
    for (const RawRequest& request : cycle) {
        const benchsupport::ExchangeWire wire =
            benchsupport::exchangeWire(request.line, boardsim::BoardKind::Led, state, BaudRate);
        cycleWire += wire.request + wire.answer;
    }
    std::printf("polling %d channels (%zu exchanges a cycle), %u baud:\n", ChannelCount,
                cycle.size(), BaudRate);
    std::printf("  HostControl  %7.2f cycles/s  %6.3f ms CPU a cycle (poll thread %6.3f ms)\n",
                polled.cyclesPerSecond, polled.cpuMsPerCycle, polled.threadCpuMsPerCycle);
    std::printf("  raw poller   %7.2f cycles/s  %6.3f ms CPU a cycle (its thread  %6.3f ms)\n",
                raw.cyclesPerSecond, raw.cpuMsPerCycle, raw.threadCpuMsPerCycle);
    std::printf("  of the threads' CPU a cycle: HostControl user %6.3f ms, kernel %6.3f ms; "
                "raw user %6.3f ms, kernel %6.3f ms (clock ticks)\n",
                polled.threadUserMsPerCycle, polled.threadSystemMsPerCycle,
                raw.threadUserMsPerCycle, raw.threadSystemMsPerCycle);
    std::printf("  read calls a cycle: HostControl %6.1f, raw %6.1f\n", polled.threadReadsPerCycle,
                raw.threadReadsPerCycle);
    std::printf("  CPU a cycle against raw, median of %d rounds: process %.3f (%.3f to %.3f), "
                "poll thread %.3f (%.3f to %.3f)\n",
                RateRounds, percentile(cpuRatios, 0.5), percentile(cpuRatios, 0.0),
                percentile(cpuRatios, 1.0), percentile(threadCpuRatios, 0.5),
                percentile(threadCpuRatios, 0.0), percentile(threadCpuRatios, 1.0));
    std::printf("  wire limit   %7.2f cycles/s\n",
                1.0 / std::chrono::duration<double>(cycleWire).count());

    const double idle = idleCpuPercent();
    std::printf("not connected, scanning ports for %lld s: %.3f %% of one core\n",
                static_cast<long long>(IdleWindow.count()), idle);
    simulator.terminate();
    simulator.waitForFinished();

    std::printf("poll_vs_raw=%.3f cpu_vs_raw=%.3f thread_cpu_vs_raw=%.3f click_p99_ms=%.2f "
                "click_excess_p99_ms=%.2f click_board_late_p99_ms=%.2f "
                "click_hand_over_p99_ms=%.2f click_beyond_exchange_before_p99_ms=%.2f "
                "turnaround_p99_ms=%.3f raw_turnaround_p99_ms=%.3f "
                "idle_cpu_pct=%.3f %s\n",
                polled.cyclesPerSecond / raw.cyclesPerSecond, percentile(cpuRatios, 0.5),
                percentile(threadCpuRatios, 0.5), click.p99Ms, click.excessP99Ms,
                click.boardLateP99Ms, click.handOverP99Ms, click.beyondExchangeBeforeP99Ms,
                turnaround.p99Ms, rawTurnaround.p99Ms, idle, benchsupport::machineLoad().c_str());
    return 0;
}
