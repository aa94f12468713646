// How long the window waits to hear that the board is gone: from an unplug,
// or a board that falls silent, until host control says the connection
// broke, during a run that waits in a long step (the run's executor reads
// the board while it waits), beside the same loss while polling alone reads
// the board, in the same run of the program. Against the board simulator at
// emulated 115200 baud; the serial answer timeout is 500 ms.
#include "MachineLoad.h"
#include "SequenceThread.h"

#include "BoardSimulator.h"
#include "HostControl.h"
#include "LoggerMode.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const int Rounds = 5;
const int WaitCeilingMs = 20000;

// Serves the event loop until done() or the ceiling; false at the ceiling.
template <typename Done>
bool serveUntil(Done done)
{
    const Clock::time_point ceiling = Clock::now() + std::chrono::milliseconds(WaitCeilingMs);
    while (!done()) {
        if (Clock::now() > ceiling)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void serveFor(std::chrono::milliseconds length)
{
    const Clock::time_point until = Clock::now() + length;
    serveUntil([until] { return Clock::now() >= until; });
}

bool received(const boardsim::BoardSimulator& board, const std::string& line)
{
    const std::vector<std::string> lines = board.requests().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

enum class Loss { Unplugged, Silent };

// One loss: ms until the window hears of it; negative when it never does.
double lossHeardMs(boardsim::BoardSimulator& board, HostControl& host, sequenceThread& engine,
                   bool duringRun, Loss loss)
{
    bool connected = true;
    QObject listener;
    QObject::connect(&host, &HostControl::sigConnectFlag, &listener,
                     [&connected](const QString&, bool state) { connected = state; });
    if (!host.usartConnect(QString::fromStdString(board.linkPath())))
        return -1;
    if (duringRun) {
        engine.clearSeq();
        for (int channel = 1; channel <= 3; ++channel)
            engine.addChannelSeq(QStringLiteral("long"), channel, true, 25.0f, 20, 0);
        engine.addSeq();
        board.clearRequests();
        if (!engine.sequenceStart() || !serveUntil([&] { return received(board, "@AE03T"); }))
            return -1;
    }
    // Well into the step, or into polling: the unplug meets a wait.
    serveFor(std::chrono::milliseconds(700));
    const Clock::time_point lostAt = Clock::now();
    if (loss == Loss::Unplugged)
        board.hangUp();
    else
        board.setFault(boardsim::Fault::Silent);
    const bool heard = serveUntil([&connected] { return !connected; });
    const double heardMs = Ms(Clock::now() - lostAt).count();
    engine.sequenceStopAndWait();
    if (loss == Loss::Unplugged)
        board.comeBack();
    else
        board.setFault(boardsim::Fault::None);
    serveUntil([&connected] { return connected; });
    host.disConnect();
    return heard ? heardMs : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir runtimeFolder;
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toUtf8());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    boardsim::BoardSimulator board;
    HostControl host;
    LoggerMode runLog;
    sequenceThread engine;
    engine.setDeviceControl(&host);
    engine.setLogMode(&runLog);

    std::printf("board lost: until the window hears of it, %d rounds each, 115200 baud\n", Rounds);
    std::printf("before: %s\n", benchsupport::machineLoad().c_str());
    struct Case {
        const char* name;
        bool duringRun;
        Loss loss;
        std::vector<double> ms;
    };
    Case cases[] = {{"unplugged in a run's long step", true, Loss::Unplugged, {}},
                    {"unplugged while polling", false, Loss::Unplugged, {}},
                    {"silent in a run's long step", true, Loss::Silent, {}},
                    {"silent while polling", false, Loss::Silent, {}}};
    for (int round = 0; round < Rounds; ++round) {
        for (Case& each : cases) {
            const double ms = lossHeardMs(board, host, engine, each.duringRun, each.loss);
            if (ms < 0) {
                std::fprintf(stderr, "%s: the loss was never heard of\n", each.name);
                return 1;
            }
            each.ms.push_back(ms);
        }
    }
    for (const Case& each : cases) {
        const auto [least, most] = std::minmax_element(each.ms.begin(), each.ms.end());
        std::printf("  %-32s median %7.1f  min %7.1f  max %7.1f ms\n", each.name, median(each.ms),
                    *least, *most);
    }
    std::printf("after: %s\n", benchsupport::machineLoad().c_str());
    std::printf("loss_during_run_ms=%.1f loss_polling_ms=%.1f silent_during_run_ms=%.1f "
                "silent_polling_ms=%.1f %s\n",
                median(cases[0].ms), median(cases[1].ms), median(cases[2].ms), median(cases[3].ms),
                benchsupport::machineLoad().c_str());
    return 0;
}
