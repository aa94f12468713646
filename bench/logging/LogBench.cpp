// Caller cost and sustained disk rate of the application log, beside
// spdlog's asynchronous logger writing the same lines in the same run.
#include "CLog.h"
#include "MachineLoad.h"

#include <spdlog/async.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A burst far exceeds the 8192 entries of the spdlog queue set up below, so its caller cost
// includes waiting for the writer.
constexpr int burstLines = 100000;
constexpr int quietBursts = 200;
constexpr int quietBurstLines = 100;
constexpr int rounds = 5;

// One round's results. The first, third and fourth fields come from the long burst, quietCallerNs
// from the short ones.
struct Figures {
    double burstCallerNs = 0;
    double quietCallerNs = 0;
    double linesPerSecond = 0;
    qint64 linesOnDisk = 0;
};

// The lines every logger writes: "channel <n> intensity 50.5".
struct LoggerUnderTest {
    const char* name;
    // measureRound calls start once before the first logLine and drainAndStop once after the last,
    // twice a round, so a logger must be able to start again after it stopped.
    std::function<void(const QString& dir)> start;
    std::function<void(int i)> logLine;
    // Has to return only once the lines are in the files: the disk rate is timed up to its return
    // and the lines are counted straight after.
    std::function<void()> drainAndStop;
};

// Adds up the line feeds of all files below dir, so the logger is free to choose file names and
// subfolders. A "\r\n" ending counts once, and a file that can't be opened adds nothing.
qint64 countLines(const QString& dir)
{
    qint64 lines = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            lines += file.readAll().count('\n');
    }
    return lines;
}

double nsPerLine(qint64 elapsedNs, int lines)
{
    return double(elapsedNs) / lines;
}

// Measures the logger twice, each time from start to stop in a fresh folder, so that the lines of
// the quiet part never enter the count of the burst.
Figures measureRound(const LoggerUnderTest& logger)
{
    Figures figures;
    {
        QTemporaryDir dir;
        logger.start(dir.path());
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < burstLines; ++i)
            logger.logLine(i);
        // Read before the drain: this is what the caller alone pays. The total below also holds
        // the drain, so it covers the way to the files.
        const qint64 callerNs = timer.nsecsElapsed();
        logger.drainAndStop();
        const qint64 totalNs = timer.nsecsElapsed();
        figures.burstCallerNs = nsPerLine(callerNs, burstLines);
        // The factor 1e9 turns lines per nanosecond into lines per second and makes the product a
        // double: 100000 lines in 200 ms (2e8 ns) give 500000 lines/s.
        figures.linesPerSecond = burstLines * 1e9 / double(totalNs);
        figures.linesOnDisk = countLines(dir.path());
    }
    {
        // Small bursts with pauses: the writer sleeps between them and must be woken.
        QTemporaryDir dir;
        logger.start(dir.path());
        qint64 callerNs = 0;
        // The timer is started anew for each burst and read before the pause, so the sleep isn't
        // charged to the caller. The sum covers 200 * 100 = 20000 lines.
        for (int burst = 0; burst < quietBursts; ++burst) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < quietBurstLines; ++i)
                logger.logLine(i);
            callerNs += timer.nsecsElapsed();
            QThread::msleep(2);
        }
        logger.drainAndStop();
        figures.quietCallerNs = nsPerLine(callerNs, quietBursts * quietBurstLines);
    }
    return figures;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; with an even count
// the upper of the two middle values is taken.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Summary {
    double burstCallerNs;
    qint64 linesLost;
};

// Runs all rounds of one logger, prints its table row and returns what the closing summary needs.
// Times and rates are medians, while the line count is that of the worst round.
Summary report(const LoggerUnderTest& logger)
{
    std::vector<double> burstNs, quietNs, rates;
    // Starting from the full burst keeps the loss from going below zero. One round with 99990
    // lines among complete ones makes linesLost 10.
    qint64 fewestLines = burstLines;
    for (int round = 0; round < rounds; ++round) {
        const Figures figures = measureRound(logger);
        burstNs.push_back(figures.burstCallerNs);
        quietNs.push_back(figures.quietCallerNs);
        rates.push_back(figures.linesPerSecond);
        fewestLines = std::min(fewestLines, figures.linesOnDisk);
    }
    std::printf("%-34s %12.0f %12.0f %14.0f %10lld/%d\n", logger.name, median(burstNs),
                median(quietNs), median(rates), static_cast<long long>(fewestLines), burstLines);
    return {median(burstNs), burstLines - fewestLines};
}

// Shared by the three functions spdlogAsync returns: start fills it, logLine uses it and
// drainAndStop empties it, so only one spdlog logger can be under test at a time.
std::shared_ptr<spdlog::logger> s_spdlog;

// The name is kept as a pointer and printed later, so it has to outlive the result, as a string
// literal does.
LoggerUnderTest spdlogAsync(const char* name, bool flushEveryLine)
{
    return {name,
            [flushEveryLine](const QString& dir) {
                // One worker thread behind a queue of 8192 entries. It must exist before the
                // logger is made, since the async factory takes the global pool and would
                // otherwise create one with its default size.
                spdlog::init_thread_pool(8192, 1);
                s_spdlog = spdlog::basic_logger_mt<spdlog::async_factory>(
                    "default", (dir + "/bench.log").toStdString());
                s_spdlog->set_formatter(std::make_unique<spdlog::pattern_formatter>(
                    "[%y-%m-%d,%H:%M:%S.%e][%n][%L]|%v", spdlog::pattern_time_type::local, "\r\n"));
                // spdlog's default level is info, which would drop the debug lines measured here.
                s_spdlog->set_level(spdlog::level::debug);
                if (flushEveryLine)
                    s_spdlog->flush_on(spdlog::level::debug);
            },
            [](int i) { s_spdlog->debug("channel {} intensity {}", i % 8 + 1, 50.5); },
            [] {
                // Our reference goes first, then shutdown drops the registered logger and ends the
                // pool, whose worker finishes the queue before it is joined. This also frees the
                // name "default" for the next start.
                s_spdlog.reset();
                spdlog::shutdown();
            }};
}

LoggerUnderTest applicationLog()
{
    return {"application log, qDebug() line",
            [](const QString& dir) { CLog::init(dir, QStringLiteral("ZEVUVUzuzuve")); },
            [](int i) { qDebug() << "channel" << i % 8 + 1 << "intensity" << 50.5; },
            [] { CLog::shutdown(); }};
}

// The log's own share of a qDebug() line: no debug stream, no echo to standard error.
LoggerUnderTest applicationLogFront()
{
    // Built once, before any timer runs, so that formatting the text isn't part of the measured
    // cost. Index 0 holds channel 1, which is why i % 8 needs no + 1 below.
    static const QStringList texts = [] {
        QStringList list;
        for (int channel = 1; channel <= 8; ++channel)
            list += QStringLiteral("channel %1 intensity 50.5").arg(channel);
        return list;
    }();
    return {"application log, CLog front only",
            [](const QString& dir) { CLog::init(dir, QStringLiteral("ZEVUVUzuzuve")); },
            [](int i) {
                CLog::logToInstance(QStringLiteral("default"), QStringLiteral("D"),
                                    texts.at(i % 8));
            },
            [] { CLog::shutdown(); }};
}

// Empty on purpose: what remains to be measured is the building of the message.
void discardMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// Qt's own share: building the same qDebug() line for a handler that drops it.
void reportDebugStreamOnly()
{
    // Called when no logger under test is running; the handler found here is put back at the end,
    // so the measurements after it aren't affected.
    const QtMessageHandler previous = qInstallMessageHandler(discardMessage);
    std::vector<double> burstNs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < burstLines; ++i)
            qDebug() << "channel" << i % 8 + 1 << "intensity" << 50.5;
        burstNs.push_back(nsPerLine(timer.nsecsElapsed(), burstLines));
    }
    qInstallMessageHandler(previous);
    std::printf("%-34s %12.0f %12s %14s %16s\n", "qDebug() stream, discarding handler",
                median(burstNs), "-", "-", "-");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The handler echoes every message to standard error, as Qt does; a GUI program's is not
    // watched.
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);

    std::printf("%d-line bursts, median of %d rounds; quiet: %d bursts of %d lines, 2 ms apart\n",
                burstLines, rounds, quietBursts, quietBurstLines);
    std::printf("%-34s %12s %12s %14s %16s\n", "logger", "burst ns/ln", "quiet ns/ln",
                "lines/s disk", "lines on disk");
    // The loggers run one after another, never side by side, so they don't compete for the disk or
    // the processor.
    const Summary line = report(applicationLog());
    const Summary front = report(applicationLogFront());
    reportDebugStreamOnly();
    const Summary spdlogFlushed = report(spdlogAsync("spdlog async, flush every line", true));
    const Summary spdlogBuffered = report(spdlogAsync("spdlog async, buffered", false));
    // The last line, read by scripts/bench.
    std::printf("log_line_ns=%.0f log_front_ns=%.0f spdlog_flushed_ns=%.0f spdlog_buffered_ns=%.0f"
                " lines_lost=%lld\n",
                line.burstCallerNs, front.burstCallerNs, spdlogFlushed.burstCallerNs,
                spdlogBuffered.burstCallerNs, static_cast<long long>(line.linesLost));
    std::printf("%s\n", benchsupport::machineLoad().c_str());
    return 0;
}
