// The control socket in front of the real host control object and the board
// simulator (paced as a line at 115200 baud, as the board's): the round trip of a state request,
// the time from a channel.set to its request line at the board while polling, the round trip of a
// channel.set that answers once the board was read back (beside one with "wait": false, which
// answers at once), and the calls per second that 50 clients at once get answered.
#include "ControlScene.h"
#include "JsonRpc.h"
#include "LineClient.h"
#include "MachineLoad.h"
#include "Percentile.h"

#include "BoardSimulator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchsupport::LineClient;
using benchsupport::percentile;
using Clock = std::chrono::steady_clock;

const int StateSamples = 2000;
const int SetSamples = 200;
const int Clients = 50;
const int CallsPerClient = 200;

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void measure(const std::string& path, boardsim::BoardSimulator& board)
{
    LineClient client(path);
    client.call(rpc::requestLine(1, "board.connect", {{"port", "led-sim"}, {"board", "led"}}));

    std::vector<double> stateUs;
    const QByteArray stateRequest = rpc::requestLine(2, "board.state", {});
    for (int i = 0; i < StateSamples; ++i) {
        const Clock::time_point start = Clock::now();
        client.call(stateRequest);
        stateUs.push_back(microsecondsSince(start));
    }

    // To the request line: answered at once, so that the time is the command's alone.
    std::vector<double> setMs;
    for (int i = 0; i < SetSamples; ++i) {
        const int percent = 1 + i % 99;
        const std::size_t before = board.requests().size();
        char expected[16];
        std::snprintf(expected, sizeof expected, "@AW01%04d", percent * 10);
        const Clock::time_point start = Clock::now();
        client.call(rpc::requestLine(3, "channel.set",
                                     {{"channel", 1}, {"intensity", percent}, {"wait", false}}));
        for (bool seen = false; !seen;) {
            const std::vector<std::string> lines = board.requests().lines();
            seen = std::find(lines.begin() + long(std::min(before, lines.size())), lines.end(),
                             expected)
                != lines.end();
            if (!seen)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        setMs.push_back(microsecondsSince(start) / 1000.0);
    }
    std::vector<double> readBackMs;
    std::vector<double> noWaitMs;
    for (int i = 0; i < SetSamples; ++i) {
        const int percent = 1 + i % 99;
        Clock::time_point start = Clock::now();
        client.call(rpc::requestLine(4, "channel.set", {{"channel", 2}, {"intensity", percent}}));
        readBackMs.push_back(microsecondsSince(start) / 1000.0);
        start = Clock::now();
        client.call(rpc::requestLine(5, "channel.set",
                                     {{"channel", 3}, {"intensity", percent}, {"wait", false}}));
        noWaitMs.push_back(microsecondsSince(start) / 1000.0);
    }

    std::atomic<int> answered{0};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&] {
            LineClient one(path);
            for (int i = 0; i < CallsPerClient; ++i)
                answered += one.call(stateRequest).empty() ? 0 : 1;
        });
    }
    for (std::thread& thread : clients)
        thread.join();
    const double seconds = microsecondsSince(start) / 1e6;

    std::printf("board.state round trip: p50 %.1f us, p99 %.1f us over %d calls\n",
                percentile(stateUs, 0.5), percentile(stateUs, 0.99), StateSamples);
    std::printf("channel.set to its request line at the board while polling: p50 %.2f ms, "
                "p99 %.2f ms over %d calls\n",
                percentile(setMs, 0.5), percentile(setMs, 0.99), SetSamples);
    std::printf("channel.set answered with the board's read-back while polling: p50 %.2f ms, "
                "p99 %.2f ms; with \"wait\": false p50 %.2f ms, p99 %.2f ms\n",
                percentile(readBackMs, 0.5), percentile(readBackMs, 0.99),
                percentile(noWaitMs, 0.5), percentile(noWaitMs, 0.99));
    std::printf("%s\n", benchsupport::machineLoad().c_str());
    std::printf("%d clients at once: %d of %d calls answered, %.0f calls/s\n", Clients,
                answered.load(), Clients * CallsPerClient, answered / seconds);
    std::printf("state_p50_us=%.1f\nstate_p99_us=%.1f\nset_p50_ms=%.2f\nset_p99_ms=%.2f\n"
                "set_readback_p50_ms=%.2f\nset_readback_p99_ms=%.2f\nset_nowait_p50_ms=%.2f\n"
                "clients_calls_per_s=%.0f\n",
                percentile(stateUs, 0.5), percentile(stateUs, 0.99), percentile(setMs, 0.5),
                percentile(setMs, 0.99), percentile(readBackMs, 0.5), percentile(readBackMs, 0.99),
                percentile(noWaitMs, 0.5), answered / seconds);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    // Set before the simulator and the scene exist, so that whatever they look up in the runtime
    // folder lands in the temporary one, as the socket path below does.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    boardsim::SimulatorOptions options;
    options.baudRate = 115200;
    boardsim::BoardSimulator board(options);
    const QString path = runtime.path() + "/lucivo/control.sock";
    ControlScene scene(path);
    // Has to succeed before the measuring thread starts, since its first step is to connect to
    // this socket.
    if (!scene.server.listen())
        return 1;
    // The server serves on this thread's loop; the clients are threads.
    std::thread measuring([&] {
        measure(path.toStdString(), board);
        // Posted to the application object, so that quit runs on the main thread inside exec(). It
        // also waits there if measuring ends before the loop has begun.
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    const int status = app.exec();
    // The thread uses path, board and app by reference, so it must have ended before they are
    // destroyed.
    measuring.join();
    return status;
}
