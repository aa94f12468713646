// Polling rate of HostControl against the board simulator at emulated
// 115200 baud, next to the wire limit for the same exchanges, and the latency
// from setChannelValue to the request line at the board while polling.
#include "HostControl.h"

#include "AnswerShaping.h"
#include "BoardProtocol.h"
#include "BoardSimulator.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const unsigned BaudRate = 115200;
const int ChannelCount = 8;
const int BitsPerByte = 10; // 8N1
const std::chrono::seconds RateWindow(4);
const int LatencySamples = 300;

double wireSeconds(std::size_t bytes)
{
    return static_cast<double>(bytes) * BitsPerByte / BaudRate;
}

// Bytes on the line for one request and the board's answer to it.
std::size_t exchangeBytes(const std::string& line, boardsim::BoardState& state)
{
    const boardsim::BoardReply reply =
        boardsim::answerRequest(line, boardsim::BoardKind::Led, state);
    return line.size() + 1
        + boardsim::answerBytes(reply, boardsim::DataLineOrder::DataFirst, boardsim::Fault::None)
              .size();
}

void measurePollingRate(HostControl& host, boardsim::BoardSimulator& board)
{
    std::atomic<long> polled{0};
    QObject counter;
    QObject::connect(
        &host, &HostControl::sigUpdatePowerState, &counter, [&](int, bool) { ++polled; },
        Qt::DirectConnection);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    board.clearRequests();
    const long polledBefore = polled;
    const auto start = Clock::now();
    std::this_thread::sleep_for(RateWindow);
    const long channels = polled - polledBefore;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    boardsim::BoardState state = board.state();
    std::size_t bytes = 0;
    for (const std::string& line : board.requests().lines())
        bytes += exchangeBytes(line, state);
    const double measured = channels / elapsed;
    const double wireLimit = channels / wireSeconds(bytes);
    std::printf("polling, %d channels, %u baud:\n", ChannelCount, BaudRate);
    std::printf("  measured    %8.1f channels/s (%ld channels in %.2f s)\n", measured, channels,
                elapsed);
    std::printf("  wire limit  %8.1f channels/s (%zu bytes both ways)\n", wireLimit, bytes);
    std::printf("  ratio       %8.3f\n", measured / wireLimit);
}

// Hands the board thread's arrival time of one expected line to the caller.
class LineWatch {
public:
    void expect(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_expected = line;
        m_arrivedAt.reset();
    }

    void onRequest(const boardsim::LoggedRequest& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (request.line == m_expected && !m_arrivedAt) {
            m_arrivedAt = request.receivedAt;
            m_arrived.notify_all();
        }
    }

    std::optional<Clock::time_point> wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait_for(lock, timeout, [&] { return m_arrivedAt.has_value(); });
        return m_arrivedAt;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_expected;
    std::optional<Clock::time_point> m_arrivedAt;
};

void measureCommandLatency(HostControl& host, LineWatch& watch)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseMs(0, 30);
    std::vector<double> latenciesMs;
    int lost = 0;
    for (int sample = 0; sample < LatencySamples; ++sample) {
        const int channel = sample % ChannelCount + 1;
        const int percent = sample % 99 + 1;
        char line[16];
        std::snprintf(line, sizeof line, "@AW%02d%04d", channel, percent * 10);
        watch.expect(line);
        const auto posted = Clock::now();
        host.setChannelValue(channel, percent);
        const auto arrived = watch.wait(std::chrono::seconds(2));
        if (arrived)
            latenciesMs.push_back(
                std::chrono::duration<double, std::milli>(*arrived - posted).count());
        else
            ++lost;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto percentile = [&](double p) {
        return latenciesMs[static_cast<std::size_t>(p * (latenciesMs.size() - 1))];
    };
    std::printf("setChannelValue to request line at the board, while polling %d channels:\n",
                ChannelCount);
    if (latenciesMs.empty()) {
        std::printf("  no command arrived\n");
        return;
    }
    std::printf("  samples %zu, lost %d\n", latenciesMs.size(), lost);
    std::printf("  median  %7.2f ms\n", percentile(0.5));
    std::printf("  p99     %7.2f ms\n", percentile(0.99));
    std::printf("  max     %7.2f ms\n", latenciesMs.back());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir portFolder;
    qputenv("XDG_RUNTIME_DIR", portFolder.path().toUtf8());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    LineWatch watch;
    boardsim::SimulatorOptions options;
    options.channelCount = ChannelCount;
    options.baudRate = BaudRate;
    options.onRequest = [&watch](const boardsim::LoggedRequest& request) {
        watch.onRequest(request);
    };
    boardsim::BoardSimulator board(options);

    HostControl host;
    if (!host.usartConnect(QString::fromStdString(board.linkPath()))) {
        std::fprintf(stderr, "could not connect to the simulated board\n");
        return 1;
    }
    measurePollingRate(host, board);
    measureCommandLatency(host, watch);
    return 0;
}
