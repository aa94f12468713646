// How late a sequence run's switches reach the board, measured at the board
// side from the simulator's request times at emulated 115200 baud, against
// the wire time of the exchanges that had to go before each; the gap before
// a sequence after the first; and the CPU the process uses while a run
// waits. Lone steps, eight simultaneous steps, and a loop over sequences.
#include "BoardWire.h"
#include "RunPlan.h"
#include "SequenceFileBench.h"
#include "SequenceThread.h"

#include "BoardSimulator.h"
#include "HostControl.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const unsigned BaudRate = 115200;
const int ChannelCount = 8;
const std::chrono::seconds CpuWindow(10);
const int EndWaitMs = 60000;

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
    bool simultaneous; // its first eight switches are due together
};

struct Switch {
    double latenessMs;
    double wireBeforeMs;
    bool startsLaterSequence; // the first switch of a sequence after the run's first
    double excessMs() const { return latenessMs - wireBeforeMs; }
};

struct PlannedAt {
    qint64 offsetMs; // from the run's start
    bool startsLaterSequence;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * double(values.size() - 1) + 0.5)];
}

SeqChannelList stepsOf(const Sequence& sequence)
{
    SeqChannelList steps;
    for (const Step& step : sequence) {
        SeqChannelItem item;
        item.bUse = true;
        item.channel = step.channel;
        item.waitTimeMs = step.waitMs;
        item.runTimeMs = step.runMs;
        steps.append(item);
    }
    return steps;
}

// Every switch of the scenario's run in the order the engine carries them
// out, on the run's one timeline.
std::vector<PlannedAt> plannedSwitches(const Scenario& scenario)
{
    std::vector<PlannedAt> planned;
    qint64 sequenceStartMs = 0;
    for (int pass = 0; pass < scenario.passes; ++pass) {
        for (std::size_t index = 0; index < scenario.sequences.size(); ++index) {
            const std::vector<PlannedSwitch> plan =
                planSequence(stepsOf(scenario.sequences[index]));
            for (std::size_t i = 0; i < plan.size(); ++i)
                planned.push_back(
                    {sequenceStartMs + plan[i].dueMs, i == 0 && (pass > 0 || index > 0)});
            sequenceStartMs += plannedLengthMs(plan);
        }
    }
    return planned;
}

bool isSwitch(const boardsim::LoggedRequest& request)
{
    return request.line.rfind("@AE", 0) == 0;
}

// The earliest the switch at `index` could have arrived, counted from when
// it was due: the exchange on the line then, every exchange after it, and
// the switch's own request.
double wireBeforeMs(const std::vector<boardsim::LoggedRequest>& requests,
                    const std::vector<benchsupport::ExchangeWire>& wires, std::size_t index,
                    Clock::time_point dueAt)
{
    Clock::time_point lineFreeAt = dueAt;
    for (std::size_t i = 0; i < index; ++i) {
        const Clock::time_point answeredAt = requests[i].receivedAt + wires[i].answer;
        if (answeredAt <= dueAt)
            continue;
        if (requests[i].receivedAt <= dueAt)
            lineFreeAt = std::max(lineFreeAt, answeredAt);
        else
            lineFreeAt += wires[i].request + wires[i].answer;
    }
    return Ms(lineFreeAt + wires[index].request - dueAt).count();
}

class Bench {
public:
    Bench() : m_board(options())
    {
        m_host.setBoardType(0);
        m_connected = m_host.usartConnect(QString::fromStdString(m_board.linkPath()));
        m_engine.setDeviceControl(&m_host);
    }

    bool connected() const { return m_connected; }

    std::vector<Switch> measure(const Scenario& scenario)
    {
        std::vector<Switch> switches;
        const std::vector<PlannedAt> planned = plannedSwitches(scenario);
        for (int run = 0; run < scenario.runs; ++run) {
            store(scenario.sequences);
            m_engine.setLoopRun(scenario.passes > 1);
            const Clock::time_point startedAt = startRun();
            if (scenario.passes > 1) {
                waitForSwitches(planned.size());
                m_engine.sequenceStop();
            }
            if (!waitForRunEnd())
                std::fprintf(stderr, "a run did not end\n");
            collect(planned, startedAt, switches);
        }
        return switches;
    }

    // CPU share of one core while a run waits for its next switch.
    double waitingCpuPercent()
    {
        store({{{1, 0, 3600 * 1000}}});
        m_engine.setLoopRun(false);
        startRun();
        waitForSwitches(1);
        const auto cpuBefore = benchsupport::processCpuTime();
        const auto before = Clock::now();
        // The window's thread sleeps too: the run needs nothing of it.
        std::this_thread::sleep_for(CpuWindow);
        const double percent = 100.0 * Ms(benchsupport::processCpuTime() - cpuBefore).count()
            / Ms(Clock::now() - before).count();
        m_engine.sequenceStop();
        waitForRunEnd();
        return percent;
    }

private:
    static boardsim::SimulatorOptions options()
    {
        boardsim::SimulatorOptions options;
        options.channelCount = ChannelCount;
        options.baudRate = BaudRate;
        return options;
    }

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

    Clock::time_point startRun()
    {
        // Held beforehand, so that the run's start does not wait for the
        // channel read under way; the run resumes polling when it ends.
        m_host.stopPolling();
        m_board.clearRequests();
        const Clock::time_point startedAt = Clock::now();
        m_engine.sequenceStart();
        return startedAt;
    }

    void waitForSwitches(std::size_t count)
    {
        while (switchCount() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::size_t switchCount() const
    {
        const auto requests = m_board.requests().entries();
        return std::count_if(requests.begin(), requests.end(), isSwitch);
    }

    bool waitForRunEnd()
    {
        QEventLoop loop;
        bool ended = false;
        const QMetaObject::Connection connection =
            QObject::connect(&m_engine, &sequenceThread::sigCurrentSeqIndex, &loop, [&](int index) {
                if (index == -1) {
                    ended = true;
                    loop.quit();
                }
            });
        QTimer::singleShot(EndWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
        return ended;
    }

    void collect(const std::vector<PlannedAt>& planned, Clock::time_point startedAt,
                 std::vector<Switch>& switches) const
    {
        const std::vector<boardsim::LoggedRequest> requests = m_board.requests().entries();
        boardsim::BoardState state(ChannelCount);
        std::vector<benchsupport::ExchangeWire> wires;
        for (const boardsim::LoggedRequest& request : requests)
            wires.push_back(benchsupport::exchangeWire(request.line, boardsim::BoardKind::Led,
                                                       state, BaudRate));
        std::size_t next = 0;
        for (std::size_t i = 0; i < requests.size() && next < planned.size(); ++i) {
            if (!isSwitch(requests[i]))
                continue;
            const Clock::time_point dueAt =
                startedAt + std::chrono::milliseconds(planned[next].offsetMs);
            switches.push_back({Ms(requests[i].receivedAt - dueAt).count(),
                                wireBeforeMs(requests, wires, i, dueAt),
                                planned[next].startsLaterSequence});
            ++next;
        }
    }

    boardsim::BoardSimulator m_board;
    HostControl m_host;
    sequenceThread m_engine;
    bool m_connected = false;
};

void printScenario(const char* name, const std::vector<Switch>& switches)
{
    std::vector<double> lateness, wire, excess;
    for (const Switch& measured : switches) {
        lateness.push_back(measured.latenessMs);
        wire.push_back(measured.wireBeforeMs);
        excess.push_back(measured.excessMs());
    }
    std::printf("%s: %zu switches\n", name, switches.size());
    std::printf("  lateness     median %6.2f  p99 %6.2f  max %6.2f ms\n", percentile(lateness, 0.5),
                percentile(lateness, 0.99), percentile(lateness, 1.0));
    std::printf("  wire before  median %6.2f  p99 %6.2f  max %6.2f ms\n", percentile(wire, 0.5),
                percentile(wire, 0.99), percentile(wire, 1.0));
    std::printf("  excess       median %6.2f  p99 %6.2f  max %6.2f ms\n", percentile(excess, 0.5),
                percentile(excess, 0.99), percentile(excess, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir portFolder;
    qputenv("XDG_RUNTIME_DIR", portFolder.path().toUtf8());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!printSequenceFileFigures())
        return 1;

    Bench bench;
    if (!bench.connected()) {
        std::fprintf(stderr, "could not connect to the simulated board\n");
        return 1;
    }

    Sequence lone;
    Sequence together;
    for (int channel = 1; channel <= ChannelCount; ++channel) {
        lone.push_back({channel, (channel - 1) * 300 + 50, 250});
        together.push_back({channel, 50, 250});
    }
    const std::vector<Scenario> scenarios{
        {"lone steps (250 ms on-time)", {lone}, 5, 1, false},
        {"8 simultaneous steps", {together}, 10, 1, true},
        {"loop over 3 sequences",
         {{{1, 0, 150}, {2, 50, 100}}, {{3, 0, 100}}, {{4, 20, 80}, {5, 20, 80}}},
         1,
         10,
         false},
    };

    std::printf("sequence runs against the simulated board, %d channels, %u baud\n", ChannelCount,
                BaudRate);
    std::vector<double> excess;
    std::vector<double> laterSequenceExcess;
    for (const Scenario& scenario : scenarios) {
        const std::vector<Switch> switches = bench.measure(scenario);
        printScenario(scenario.name, switches);
        for (const Switch& measured : switches) {
            excess.push_back(measured.excessMs());
            if (measured.startsLaterSequence)
                laterSequenceExcess.push_back(measured.excessMs());
        }
        if (scenario.simultaneous && switches.size() >= 8) {
            const Switch& eighth = switches[7];
            std::printf("  8th of 8 switch-ons: lateness %.2f ms, wire before it %.2f ms\n",
                        eighth.latenessMs, eighth.wireBeforeMs);
        }
    }
    const double cpuPercent = bench.waitingCpuPercent();
    std::printf("CPU while a run waits: %.3f %% of one core over %lld s\n", cpuPercent,
                static_cast<long long>(CpuWindow.count()));
    std::printf("excess_p50_ms=%.3f excess_p99_ms=%.3f excess_max_ms=%.3f "
                "next_sequence_gap_ms=%.3f run_cpu_pct=%.3f\n",
                percentile(excess, 0.5), percentile(excess, 0.99), percentile(excess, 1.0),
                percentile(laterSequenceExcess, 1.0), cpuPercent);
    return 0;
}
