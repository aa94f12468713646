// How late a sequence run's switches reach the board, in the real
// conditions (the run starts while polling, the real engine and executor),
// measured at the board from the simulator's request times at emulated
// 115200 baud, beside a raw timed replay of the same plan (RawReplay) on a
// second simulator in the same run, at the same time. Each switch's wire
// time counts from the host's write of each exchange on the line before it:
// the rest of the exchange in flight at the due time, then every exchange
// that went before it, not the switch's own request (the simulator stamps a
// request when it is written). Also the gap before a sequence after the
// first and the CPU the process uses while a run waits. With --window the
// runs are those of the real program's window (its control objects and its
// QML scene, shown on the bench's display, or off screen without one), so
// that the figures include what drawing the window costs.
#include "BoardWire.h"
#include "MachineLoad.h"
#include "RawReplay.h"
#include "RunPlan.h"
#include "SequenceFileBench.h"
#include "SequenceThread.h"

#include "BoardSimulator.h"
#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "HostControl.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <future>
#include <memory>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const unsigned BaudRate = 115200;
// The simulators stamp requests above the priority of the threads under
// test, so that a loaded machine delays the stamp less than the switch.
const int StamperPriority = 20;
const int ChannelCount = 8;
const std::chrono::seconds CpuWindow(10);
const int EndWaitMs = 60000;
// A switch request ("@AE03T" and its line feed) on the wire: what a board
// waits for the request after the host wrote it.
const double SwitchRequestWireMs = 7 * 10 * 1000.0 / BaudRate;

struct Step {
    int channel;
    qint64 waitMs;
    qint64 runMs;
};
using Sequence = std::vector<Step>;

struct Scenario {
    const char* name;
    std::vector<Sequence> sequences;
    int runs; // separate runs, each from sequence 0
    int passes; // more than 1: looping, stopped after that many passes
};

// One switch as the board saw it. The excess is the part of the lateness that the line doesn't
// explain: 3.0 ms late with 2.2 ms of wire before it leaves 0.8 ms for the program and the system.
struct Switch {
    double latenessMs;
    double wireBeforeMs;
    bool startsLaterSequence; // the first switch of a sequence after the run's first
    double excessMs() const { return latenessMs - wireBeforeMs; }
};

// One switch as it should happen. The list of these is the yardstick for both the engine and the
// raw replay.
struct PlannedAt {
    qint64 offsetMs; // from the run's start
    int channel;
    bool bOpen;
    bool startsLaterSequence;
};

// One run's switches as each side's board received them.
struct RunSwitches {
    std::vector<Switch> engine;
    std::vector<Switch> raw;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * double(values.size() - 1) + 0.5)];
}

// Has to describe the same steps as Bench::store, all in use and at 50.0, because the plan made
// from these is what the engine's switches are compared with.
SeqChannelList stepsOf(const Sequence& sequence)
{
    SeqChannelList steps;
    for (const Step& step : sequence) {
        SeqChannelItem item;
        item.bUse = true;
        item.channel = step.channel;
        item.value = 50.0f;
        item.waitTimeMs = step.waitMs;
        item.runTimeMs = step.runMs;
        steps.append(item);
    }
    return steps;
}

// Gives the raw side plans from the same planSequence call that plannedSwitches uses, so both
// sides are measured against equal due times.
RawReplayRun replayOf(const Scenario& scenario)
{
    RawReplayRun run;
    for (const Sequence& sequence : scenario.sequences)
        run.sequences.push_back(planSequence(stepsOf(sequence)));
    run.passes = scenario.passes;
    run.channelCount = ChannelCount;
    return run;
}

// Every switch of the scenario's run in the order the engine carries them
// out, on the run's one timeline.
std::vector<PlannedAt> plannedSwitches(const Scenario& scenario)
{
    std::vector<PlannedAt> planned;
    // Never set back between sequences or passes: if the first plan is 150 ms long, a switch due
    // 20 ms into the second gets the offset 170.
    qint64 sequenceStartMs = 0;
    for (int pass = 0; pass < scenario.passes; ++pass) {
        for (std::size_t index = 0; index < scenario.sequences.size(); ++index) {
            const std::vector<PlannedSwitch> plan =
                planSequence(stepsOf(scenario.sequences[index]));
            // The flag is set on the first switch of each sequence except the very first of the
            // run; sequence 0 of a second pass counts as a later one.
            for (std::size_t i = 0; i < plan.size(); ++i)
                planned.push_back({sequenceStartMs + plan[i].dueMs, plan[i].channel, plan[i].bOpen,
                                   i == 0 && (pass > 0 || index > 0)});
            sequenceStartMs += plannedLengthMs(plan);
        }
    }
    return planned;
}

// Runs the event loop, as the window's thread does, until done() or the
// timeout; false at the timeout.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

void runEventsFor(std::chrono::milliseconds span)
{
    const Clock::time_point until = Clock::now() + span;
    runEventsUntil([&] { return Clock::now() >= until; }, int(span.count()) + 1000);
}

// The channels a switch request switches ("@AE03T", "@AEFFT"), and which way.
bool switchRequest(const std::string& line, std::vector<int>& channels, bool& on)
{
    // Logged lines come without their line feed, so a switch request has exactly 6 characters:
    // "@AE", two for the channel and one for the direction.
    if (line.size() != 6 || line.rfind("@AE", 0) != 0)
        return false;
    on = line[5] == 'T';
    channels.clear();
    if (line.compare(3, 2, "FF") == 0) {
        for (int channel = 1; channel <= ChannelCount; ++channel)
            channels.push_back(channel);
    } else {
        channels.push_back(std::stoi(line.substr(3, 2)));
    }
    return true;
}

// When the line is free for a request written at or after dueAt: the rest of
// the exchange in flight then, and every exchange written after it before
// the one at `index`.
double wireBeforeMs(const std::vector<boardsim::LoggedRequest>& requests,
                    const std::vector<benchsupport::ExchangeWire>& wires, std::size_t index,
                    Clock::time_point dueAt)
{
    // Follows the line from the due time on. Say a switch is due at 100 ms: an exchange written at
    // 99 that takes 2 ms frees the line at 101, and another one of 2 ms written at 102 moves this
    // to 103, so 3 ms are wire time. Idle time between the two isn't added and so ends up in the
    // excess.
    Clock::time_point lineFreeAt = dueAt;
    for (std::size_t i = 0; i < index; ++i) {
        const Clock::time_point endsAt =
            requests[i].receivedAt + wires[i].request + wires[i].answer;
        // Written before the due time: only what reaches beyond it counts, and an exchange already
        // finished changes nothing.
        if (requests[i].receivedAt <= dueAt)
            lineFreeAt = std::max(lineFreeAt, endsAt);
        else
            lineFreeAt += wires[i].request + wires[i].answer;
    }
    return Ms(lineFreeAt - dueAt).count();
}

// Pairs the board's log with the plan, both in time order. Each planned switch is used once, and a
// request that doesn't fit the next one is passed over. If requests are missing, the result is
// shorter than the plan.
std::vector<Switch> collect(const boardsim::BoardSimulator& board,
                            const std::vector<PlannedAt>& planned, Clock::time_point startedAt)
{
    const std::vector<boardsim::LoggedRequest> requests = board.requests().entries();
    // One state serves all requests in the order they were logged, and wires keeps the same index
    // as requests. Requests from before the start stay in the list, since one of them may still
    // occupy the line when a switch falls due.
    boardsim::BoardState state(ChannelCount);
    std::vector<benchsupport::ExchangeWire> wires;
    for (const boardsim::LoggedRequest& request : requests)
        wires.push_back(
            benchsupport::exchangeWire(request.line, boardsim::BoardKind::Led, state, BaudRate));
    std::vector<Switch> switches;
    std::size_t next = 0;
    std::vector<int> channels;
    bool on = false;
    // Stops once the plan is used up, so the further switches of a looping run that hasn't stopped
    // yet are ignored.
    for (std::size_t i = 0; i < requests.size() && next < planned.size(); ++i) {
        if (requests[i].receivedAt < startedAt || !switchRequest(requests[i].line, channels, on))
            continue;
        // A request carries the planned switches of its channels that come next.
        for (std::size_t covered = 0; covered < channels.size() && next < planned.size();
             ++covered) {
            const PlannedAt& due = planned[next];
            if (due.bOpen != on
                || std::find(channels.begin(), channels.end(), due.channel) == channels.end())
                break;
            const Clock::time_point dueAt = startedAt + std::chrono::milliseconds(due.offsetMs);
            // Negative if the request came before its due time.
            switches.push_back({Ms(requests[i].receivedAt - dueAt).count(),
                                wireBeforeMs(requests, wires, i, dueAt), due.startsLaterSequence});
            ++next;
        }
    }
    return switches;
}

boardsim::SimulatorOptions simulatorOptions(const char* name)
{
    boardsim::SimulatorOptions options;
    options.channelCount = ChannelCount;
    options.baudRate = BaudRate;
    options.portName = name;
    options.realTimePriority = StamperPriority;
    return options;
}

// What the runs go through: host control and the sequencer, either bare or
// the real window's own, which its scene shows.
class Bench {
public:
    Bench(HostControl& host, sequenceThread& engine)
        : m_board(simulatorOptions("bench-run")),
          m_rawBoard(simulatorOptions("bench-raw")),
          m_host(host),
          m_engine(engine)
    {
        m_host.setBoardType(0);
        m_connected = m_host.usartConnect(QString::fromStdString(m_board.linkPath()));
        m_engine.setDeviceControl(&m_host);
    }

    bool connected() const { return m_connected; }

    std::vector<RunSwitches> measure(const Scenario& scenario)
    {
        std::vector<RunSwitches> runs;
        const std::vector<PlannedAt> planned = plannedSwitches(scenario);
        const RawReplayRun replay = replayOf(scenario);
        for (int run = 0; run < scenario.runs; ++run) {
            store(scenario.sequences);
            m_engine.setLoopRun(scenario.passes > 1);
            // Polling runs until the start, as in the window; the run halts it.
            runEventsFor(std::chrono::milliseconds(50));
            m_board.clearRequests();
            m_rawBoard.clearRequests();
            // Both timelines start at the same instant: the raw replay's
            // thread is made first and told the start the engine takes.
            std::promise<Clock::time_point> start;
            std::thread raw([&, started = start.get_future()]() mutable {
                if (!rawReplay(m_rawBoard.linkPath(), replay, started.get()))
                    std::fprintf(stderr, "the raw replay failed\n");
            });
            // Handed over before the start, which in the window can take
            // long (the scene hears of the run): the replay never waits for it.
            const Clock::time_point startedAt = Clock::now();
            start.set_value(startedAt);
            if (!m_engine.sequenceStart())
                std::fprintf(stderr, "a run did not start\n");
            if (scenario.passes > 1) {
                waitForSwitches(planned);
                m_engine.sequenceStop();
            }
            if (!waitForRunEnd())
                std::fprintf(stderr, "a run did not end\n");
            raw.join();
            runs.push_back(
                {collect(m_board, planned, startedAt), collect(m_rawBoard, planned, startedAt)});
        }
        return runs;
    }

    // CPU share of one core while a run waits for its next switch.
    double waitingCpuPercent()
    {
        store({{{1, 0, 3600 * 1000}}});
        m_engine.setLoopRun(false);
        m_engine.sequenceStart();
        runEventsUntil([this] { return anySwitch(); }, EndWaitMs);
        const auto cpuBefore = benchsupport::processCpuTime();
        const auto before = Clock::now();
        // The window's thread runs its events, drawing what the window shows.
        runEventsFor(CpuWindow);
        const double percent = 100.0 * Ms(benchsupport::processCpuTime() - cpuBefore).count()
            / Ms(Clock::now() - before).count();
        m_engine.sequenceStop();
        waitForRunEnd();
        return percent;
    }

private:
    // Replaces the engine's whole program. Steps gather in the engine until addSeq closes them
    // into a sequence, so it is called once after each group. The run time is passed before the
    // wait, the reverse of the order in Step.
    void store(const std::vector<Sequence>& sequences)
    {
        m_engine.clearSeq();
        for (std::size_t index = 0; index < sequences.size(); ++index) {
            for (const Step& step : sequences[index])
                m_engine.addChannelSeqMs(QStringLiteral("s%1").arg(index), step.channel, true,
                                         50.0f, step.runMs, step.waitMs);
            m_engine.addSeq();
        }
    }

    bool anySwitch() const
    {
        std::vector<int> channels;
        bool on = false;
        for (const boardsim::LoggedRequest& request : m_board.requests().entries()) {
            if (switchRequest(request.line, channels, on))
                return true;
        }
        return false;
    }

    void waitForSwitches(const std::vector<PlannedAt>& planned) const
    {
        const PlannedAt& last = planned.back();
        char line[16];
        std::snprintf(line, sizeof line, "@AE%02d%c", last.channel, last.bOpen ? 'T' : 'F');
        const auto wanted = std::count_if(planned.begin(), planned.end(), [&](const PlannedAt& p) {
            return p.channel == last.channel && p.bOpen == last.bOpen;
        });
        runEventsUntil(
            [&] {
                const auto requests = m_board.requests().entries();
                return std::count_if(requests.begin(), requests.end(),
                                     [&](const auto& request) { return request.line == line; })
                    >= wanted;
            },
            EndWaitMs);
    }

    bool waitForRunEnd()
    {
        bool ended = false;
        const QMetaObject::Connection connection =
            QObject::connect(&m_engine, &sequenceThread::sigCurrentSeqIndex,
                             [&](int index) { ended |= index == -1; });
        runEventsUntil([&] { return ended; }, EndWaitMs);
        QObject::disconnect(connection);
        return ended;
    }

    boardsim::BoardSimulator m_board;
    boardsim::BoardSimulator m_rawBoard;
    HostControl& m_host;
    sequenceThread& m_engine;
    bool m_connected = false;
};

// The bare engine, or the real window with its scene loaded and shown.
struct RunObjects {
    std::unique_ptr<HostControl> host;
    std::unique_ptr<sequenceThread> engine;
    std::unique_ptr<ControlObjectSet> window;
    std::unique_ptr<QQmlApplicationEngine> scene;

    HostControl& hostControl() { return window ? window->host : *host; }
    sequenceThread& sequencer() { return window ? window->sequencer : *engine; }
};

bool makeRunObjects(bool inWindow, RunObjects& objects)
{
    if (!inWindow) {
        objects.host = std::make_unique<HostControl>();
        objects.engine = std::make_unique<sequenceThread>();
        return true;
    }
    ProgramFolders::setProgramNames();
    registerQmlTypes();
    objects.window = std::make_unique<ControlObjectSet>();
    objects.scene = std::make_unique<QQmlApplicationEngine>();
    exposeControlObjects(*objects.scene->rootContext(), *objects.window);
    objects.scene->load(QUrl(QStringLiteral("qrc:/main.qml")));
    return objects.scene->rootObjects().size() == 1;
}

// Three lists with one entry per switch at the same index, until percentile sorts its own copies.
struct Figures {
    std::vector<double> lateness, wire, excess;
};

// The pointer to member chooses the engine's or the raw side, so both go through the same
// arithmetic. The switches of all runs are pooled.
Figures figuresOf(const std::vector<RunSwitches>& runs, std::vector<Switch> RunSwitches::*side)
{
    Figures figures;
    for (const RunSwitches& run : runs) {
        for (const Switch& measured : run.*side) {
            figures.lateness.push_back(measured.latenessMs);
            figures.wire.push_back(measured.wireBeforeMs);
            figures.excess.push_back(measured.excessMs());
        }
    }
    return figures;
}

// Each row is ranked on its own, so the median excess need not equal the median lateness minus the
// median wire time.
void printFigures(const char* who, const Figures& figures)
{
    auto line = [](const char* what, const char* whom, const std::vector<double>& values) {
        std::printf("  %-6s %-12s median %6.2f  p99 %6.2f  max %6.2f ms\n", whom, what,
                    percentile(values, 0.5), percentile(values, 0.99), percentile(values, 1.0));
    };
    line("lateness", who, figures.lateness);
    line("wire before", who, figures.wire);
    line("excess", who, figures.excess);
}

// The median over runs of the lateness of a run's n-th switch (from 1).
double nthLatenessMs(const std::vector<RunSwitches>& runs, std::vector<Switch> RunSwitches::*side,
                     std::size_t n)
{
    std::vector<double> values;
    for (const RunSwitches& run : runs) {
        // A run in which fewer than n switches were matched is left out instead of being counted
        // as zero.
        if ((run.*side).size() >= n)
            values.push_back((run.*side)[n - 1].latenessMs);
    }
    return percentile(values, 0.5);
}

// The median over runs of the time between the first and the n-th switch
// of a burst, per exchange.
double perExchangeMs(const std::vector<RunSwitches>& runs, std::vector<Switch> RunSwitches::*side,
                     std::size_t n)
{
    // For switches with one due time the difference in lateness is the time between them: a first
    // at 2.5 ms and a seventh at 8.5 ms give 6 / 6 = 1.0 ms per exchange. n must be at least 2.
    std::vector<double> values;
    for (const RunSwitches& run : runs) {
        if ((run.*side).size() >= n)
            values.push_back(((run.*side)[n - 1].latenessMs - (run.*side)[0].latenessMs)
                             / double(n - 1));
    }
    return percentile(values, 0.5);
}

// Returns the worst excess among the first switches of later sequences, not a median, so a single
// late change of sequence shows. Without any such switch it is 0.0.
double laterSequenceGapMs(const std::vector<RunSwitches>& runs,
                          std::vector<Switch> RunSwitches::*side)
{
    std::vector<double> excess;
    for (const RunSwitches& run : runs) {
        for (const Switch& measured : run.*side) {
            if (measured.startsLaterSequence)
                excess.push_back(measured.excessMs());
        }
    }
    return percentile(excess, 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    const bool inWindow = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    // The operator's own simulators and settings stay out of it.
    QTemporaryDir privateFolder;
    qputenv("XDG_RUNTIME_DIR", privateFolder.path().toUtf8());
    std::unique_ptr<QCoreApplication> app;
    if (inWindow) {
        // Without a display: off screen, drawn by the software renderer.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qputenv("QT_QUICK_BACKEND", "software");
        }
        qputenv("XDG_CONFIG_HOME", privateFolder.filePath(QStringLiteral("config")).toUtf8());
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!inWindow && !printSequenceFileFigures())
        return 1;

    RunObjects objects;
    if (!makeRunObjects(inWindow, objects)) {
        std::fprintf(stderr, "the window's scene did not load\n");
        return 1;
    }
    Bench bench(objects.hostControl(), objects.sequencer());
    if (!bench.connected()) {
        std::fprintf(stderr, "could not connect to the simulated board\n");
        return 1;
    }

    Sequence lone;
    Sequence every;
    Sequence allButOne;
    for (int channel = 1; channel <= ChannelCount; ++channel) {
        lone.push_back({channel, (channel - 1) * 300 + 50, 250});
        every.push_back({channel, 50, 250});
        if (channel < ChannelCount)
            allButOne.push_back({channel, 50, 250});
    }
    const Scenario loneSteps{"lone steps (250 ms on-time)", {lone}, 8, 1};
    const Scenario everyChannel{"8 simultaneous steps, every channel", {every}, 25, 1};
    const Scenario sevenChannels{"7 simultaneous steps of 8 channels", {allButOne}, 25, 1};
    const Scenario loop{"loop over 3 sequences",
                        {{{1, 0, 150}, {2, 50, 100}}, {{3, 0, 100}}, {{4, 20, 80}, {5, 20, 80}}},
                        1,
                        10};

    std::printf("sequence runs %s against the simulated board, %d channels, %u baud, polling "
                "before each run; beside a raw timed replay of the same plan\n",
                inWindow ? qPrintable(
                    QStringLiteral("in the real window (%1)").arg(QGuiApplication::platformName()))
                         : "of the bare engine",
                ChannelCount, BaudRate);
    std::printf("before: %s\n", benchsupport::machineLoad().c_str());
    const auto engine = &RunSwitches::engine;
    const auto raw = &RunSwitches::raw;
    std::vector<RunSwitches> all;
    auto run = [&](const Scenario& scenario) {
        const std::vector<RunSwitches> runs = bench.measure(scenario);
        std::printf("%s: %zu runs\n", scenario.name, runs.size());
        printFigures("run", figuresOf(runs, engine));
        printFigures("raw", figuresOf(runs, raw));
        all.insert(all.end(), runs.begin(), runs.end());
        return runs;
    };
    const std::vector<RunSwitches> loneRuns = run(loneSteps);
    const std::vector<RunSwitches> everyRuns = run(everyChannel);
    const std::vector<RunSwitches> sevenRuns = run(sevenChannels);
    const std::vector<RunSwitches> loopRuns = run(loop);

    const Figures loneRun = figuresOf(loneRuns, engine);
    const Figures loneRaw = figuresOf(loneRuns, raw);
    const double eighth = nthLatenessMs(everyRuns, engine, 8) + SwitchRequestWireMs;
    const double rawEighth = nthLatenessMs(everyRuns, raw, 8) + SwitchRequestWireMs;
    const double seventh = nthLatenessMs(sevenRuns, engine, 7) + SwitchRequestWireMs;
    const double rawSeventh = nthLatenessMs(sevenRuns, raw, 7) + SwitchRequestWireMs;
    const double exchange = perExchangeMs(sevenRuns, engine, 7);
    const double rawExchange = perExchangeMs(sevenRuns, raw, 7);
    std::printf("8th of 8 simultaneous switch-ons (one all-channel request) at the board: run "
                "%.3f ms, raw %.3f ms, ratio %.3f\n",
                eighth, rawEighth, eighth / rawEighth);
    std::printf("7th of 7 simultaneous switch-ons (a request each) at the board: run %.3f ms, raw "
                "%.3f ms, ratio %.3f; per exchange run %.3f ms, raw %.3f ms\n",
                seventh, rawSeventh, seventh / rawSeventh, exchange, rawExchange);
    std::printf("lone-step excess: p99 run %.3f ms, raw %.3f ms, beyond raw %.3f ms; max run %.3f "
                "ms, raw %.3f ms, beyond raw %.3f ms\n",
                percentile(loneRun.excess, 0.99), percentile(loneRaw.excess, 0.99),
                percentile(loneRun.excess, 0.99) - percentile(loneRaw.excess, 0.99),
                percentile(loneRun.excess, 1.0), percentile(loneRaw.excess, 1.0),
                percentile(loneRun.excess, 1.0) - percentile(loneRaw.excess, 1.0));
    const double cpuPercent = bench.waitingCpuPercent();
    std::printf("CPU while a run waits: %.3f %% of one core over %lld s\n", cpuPercent,
                static_cast<long long>(CpuWindow.count()));
    std::printf("after: %s\n", benchsupport::machineLoad().c_str());
    const Figures allRun = figuresOf(all, engine);
    const Figures allRaw = figuresOf(all, raw);
    std::printf("excess_p50_ms=%.3f raw_excess_p50_ms=%.3f lone_excess_p99_ms=%.3f "
                "raw_lone_excess_p99_ms=%.3f lone_excess_max_ms=%.3f raw_lone_excess_max_ms=%.3f "
                "eighth_at_board_ms=%.3f raw_eighth_at_board_ms=%.3f seventh_at_board_ms=%.3f "
                "raw_seventh_at_board_ms=%.3f "
                "exchange_ms=%.3f raw_exchange_ms=%.3f next_sequence_gap_ms=%.3f "
                "raw_next_sequence_gap_ms=%.3f run_cpu_pct=%.3f %s\n",
                percentile(allRun.excess, 0.5), percentile(allRaw.excess, 0.5),
                percentile(loneRun.excess, 0.99), percentile(loneRaw.excess, 0.99),
                percentile(loneRun.excess, 1.0), percentile(loneRaw.excess, 1.0), eighth, rawEighth,
                seventh, rawSeventh, exchange, rawExchange, laterSequenceGapMs(loopRuns, engine),
                laterSequenceGapMs(loopRuns, raw), cpuPercent, benchsupport::machineLoad().c_str());
    return 0;
}
