// A fast looping run in the real program's window, drawn as on a machine
// without a GPU (a virtual X server, the software OpenGL rasteriser), with
// the board simulator paced at 115200 baud: the window's CPU beside a plain
// Qt Quick window that appends the same lines at the same rate, each on an X
// server of its own, one after the other; and the control socket's round
// trip of board.state while the run goes on.
#include "JsonRpc.h"
#include "LineClient.h"
#include "MachineLoad.h"
#include "Percentile.h"

#include "BoardSimulator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const ReferenceVariable = "LUCIVO_WINDOW_RUN_REFERENCE_LINES_PER_S";
const int WarmUpMs = 2000;
const int MeasureMs = 10000;
const int RoundTripEveryMs = 20;
const int StartTimeoutMs = 60000;

// Every channel of the LED board switched on and off again at the pass's
// start: a pass of no time, which the run repeats as soon as the window has
// shown the last.
const char* const FastLoop =
    R"([[{"seqName":"fast","channel":1,"bUse":true,"value":10,"waitTime":0,"runTime":0},
         {"seqName":"fast","channel":2,"bUse":true,"value":20,"waitTime":0,"runTime":0},
         {"seqName":"fast","channel":3,"bUse":true,"value":30,"waitTime":0,"runTime":0},
         {"seqName":"fast","channel":4,"bUse":true,"value":40,"waitTime":0,"runTime":0},
         {"seqName":"fast","channel":5,"bUse":true,"value":50,"waitTime":0,"runTime":0},
         {"seqName":"fast","channel":6,"bUse":true,"value":60,"waitTime":0,"runTime":0},
         {"seqName":"fast","channel":7,"bUse":true,"value":70,"waitTime":0,"runTime":0},
         {"seqName":"fast","channel":8,"bUse":true,"value":80,"waitTime":0,"runTime":0}]])";

// A switch-on and a switch-off line for each channel, and the sequence's summary.
const int LinesPerPass = 17;

// The reference: a window of the program's size, half of it a list that
// follows its newest line.
const char* const ReferenceScene = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    visible: true; width: 1660; height: 900; color: "#262626"
    ListView {
        anchors.right: parent.right; width: parent.width / 2; height: parent.height
        clip: true; model: lines
        delegate: Text { text: display; color: "white"; font.pixelSize: 14 }
        onCountChanged: positionViewAtEnd()
    }
}
)";

// Appends the lines in the groups a pass of the run logs them, each group
// when it is due.
int referenceWindow(int argc, char** argv, double linesPerSecond)
{
    QGuiApplication app(argc, argv);
    QStringListModel lines;
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("lines"), &lines);
    engine.loadData(ReferenceScene);
    if (engine.rootObjects().isEmpty())
        return 1;
    QElapsedTimer clock;
    clock.start();
    long long appended = 0;
    QTimer appender;
    appender.setTimerType(Qt::PreciseTimer);
    appender.setInterval(std::max(1, int(1000.0 * LinesPerPass / linesPerSecond)));
    QObject::connect(&appender, &QTimer::timeout, [&] {
        const long long due = (long long)(clock.nsecsElapsed() / 1e9 * linesPerSecond);
        const int row = lines.rowCount();
        const int count = int(due - appended) / LinesPerPass * LinesPerPass;
        if (count <= 0)
            return;
        lines.insertRows(row, count);
        const QString time =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        for (int line = 0; line < count; ++line, ++appended)
            lines.setData(lines.index(row + line),
                          time
                              + QStringLiteral(" : Channel:%1 open, current value:%2 "
                                               "(+0.000 s, 0.8 ms late)")
                                    .arg(appended % 8 + 1)
                                    .arg(appended % 8 * 10 + 10));
    });
    appender.start();
    std::printf("shown\n");
    std::fflush(stdout);
    return app.exec();
}

// A program on an X server of its own, started through the tests' helper.
class OnOwnDisplay {
public:
    // Its error output is read with its output, or goes to this program's.
    OnOwnDisplay(const QString& program, const QProcessEnvironment& environment,
                 QProcess::ProcessChannelMode errors)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(errors);
        m_process.start(QStringLiteral(LUCIVO_PRIVATE_X_SERVER), {program});
        m_process.waitForStarted();
        m_name = QFileInfo(program).fileName().left(15);
    }
    ~OnOwnDisplay()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        if (const long pid = programPid(); pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The program's own process, once the helper has started it; 0 before.
    long programPid() const { return childNamed(m_name); }
    long serverPid() const { return childNamed(QStringLiteral("Xvfb")); }
    QProcess& helper() { return m_process; }

private:
    long childNamed(const QString& name) const
    {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(m_process.processId()));
        if (!children.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toLatin1())
                return pid.toLong();
        }
        return 0;
    }

    QProcess m_process;
    QString m_name;
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// How often marker occurs in the window's log file so far.
long long inLogFile(long pid, const char* marker)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::System | QDir::Files)) {
        const QString target = entry.symLinkTarget();
        if (!target.contains(QStringLiteral("/Log/")))
            continue;
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        return file.readAll().count(marker);
    }
    return -1;
}

std::chrono::nanoseconds processCpuTime(long processId)
{
    const benchsupport::UserSystemTime time = benchsupport::processUserSystemTime(processId);
    return time.user + time.system;
}

struct Cpu {
    double programPct = 0;
    double serverPct = 0;
};

// Over MeasureMs from now: the share of a core the program and its X server used.
class CpuWatch {
public:
    explicit CpuWatch(OnOwnDisplay& display)
        : m_programPid(display.programPid()),
          m_serverPid(display.serverPid()),
          m_program(processCpuTime(m_programPid)),
          m_server(processCpuTime(m_serverPid)),
          m_start(Clock::now())
    {
    }
    Cpu stop() const
    {
        const double wallNs = double((Clock::now() - m_start).count());
        return {100.0 * double((processCpuTime(m_programPid) - m_program).count()) / wallNs,
                100.0 * double((processCpuTime(m_serverPid) - m_server).count()) / wallNs};
    }

private:
    long m_programPid;
    long m_serverPid;
    std::chrono::nanoseconds m_program;
    std::chrono::nanoseconds m_server;
    Clock::time_point m_start;
};

bool succeeded(const std::string& answer)
{
    if (answer.find("\"result\"") != std::string::npos)
        return true;
    std::fprintf(stderr, "window_run_bench: the window answered %s\n", answer.c_str());
    return false;
}

// In the window's log file: a run log line, and a frame drawn (with the
// render loop's timing lines on, QT_LOGGING_RULES below).
const char* const RunLogLine = "|log: ";
const char* const FrameLine = "Frame rendered";

struct WindowRun {
    Cpu cpu;
    double framesPerSecond = 0;
    double linesPerSecond = 0;
    std::vector<double> roundTripMs;
    std::size_t boardRequests = 0;
};

bool runInWindow(const QProcessEnvironment& environment, const QString& socketPath,
                 boardsim::BoardSimulator& board, const QString& sequencePath, WindowRun& run)
{
    OnOwnDisplay window(QCoreApplication::applicationDirPath() + QStringLiteral("/lucivo"),
                        environment, QProcess::ForwardedErrorChannel);
    std::unique_ptr<benchsupport::LineClient> client;
    if (!waitFor(
            [&] {
                client = std::make_unique<benchsupport::LineClient>(socketPath.toStdString());
                return client->connected() && window.programPid() > 0;
            },
            StartTimeoutMs)) {
        std::fprintf(stderr, "window_run_bench: the window did not open its socket\n");
        return false;
    }
    if (!succeeded(client->call(rpc::requestLine(
            1, "board.connect",
            {{"port", QString::fromStdString(board.linkPath())}, {"board", "led"}}))))
        return false;
    // Polling is on: the board hears its reads before the run starts.
    if (!waitFor([&] { return board.requests().size() > 20; }, StartTimeoutMs))
        return false;
    if (!succeeded(client->call(rpc::requestLine(2, "sequence.load", {{"path", sequencePath}})))
        || !succeeded(client->call(rpc::requestLine(3, "sequence.start", {{"loop", true}}))))
        return false;
    QThread::msleep(WarmUpMs);

    const long pid = window.programPid();
    const long long linesBefore = inLogFile(pid, RunLogLine);
    const long long framesBefore = inLogFile(pid, FrameLine);
    const std::size_t requestsBefore = board.requests().size();
    const Clock::time_point start = Clock::now();
    const CpuWatch cpu(window);
    const QByteArray state = rpc::requestLine(4, "board.state", {});
    for (Clock::time_point next = start; next - start < std::chrono::milliseconds(MeasureMs);) {
        const Clock::time_point sent = Clock::now();
        if (!succeeded(client->call(state)))
            return false;
        run.roundTripMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        next += std::chrono::milliseconds(RoundTripEveryMs);
        std::this_thread::sleep_until(next);
    }
    run.cpu = cpu.stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.boardRequests = board.requests().size() - requestsBefore;
    run.linesPerSecond = double(inLogFile(pid, RunLogLine) - linesBefore) / seconds;
    run.framesPerSecond = double(inLogFile(pid, FrameLine) - framesBefore) / seconds;
    client->call(rpc::requestLine(5, "sequence.stop", {}));
    return true;
}

bool runReference(QProcessEnvironment environment, double linesPerSecond, Cpu& cpu,
                  double& framesPerSecond)
{
    environment.insert(QString::fromLatin1(ReferenceVariable), QString::number(linesPerSecond));
    // The render loop's timing lines on its error output count its frames.
    OnOwnDisplay reference(QCoreApplication::applicationFilePath(), environment,
                           QProcess::MergedChannels);
    // Read all along, so that it never waits for room in the pipe.
    long long frames = 0;
    QByteArray output;
    const auto readFor = [&](int ms, const std::function<bool()>& done) {
        return waitFor(
            [&] {
                reference.helper().waitForReadyRead(20);
                output += reference.helper().readAllStandardOutput();
                const int lineEnd = output.lastIndexOf('\n') + 1;
                frames += output.left(lineEnd).count(FrameLine);
                output.remove(0, lineEnd);
                return done();
            },
            ms);
    };
    bool shown = false;
    if (!readFor(StartTimeoutMs, [&] {
            shown = shown || output.contains("shown") || frames > 0;
            return shown && reference.programPid() > 0;
        })) {
        std::fprintf(stderr, "window_run_bench: the reference window did not show\n");
        return false;
    }
    readFor(WarmUpMs, [] { return false; });
    const CpuWatch watch(reference);
    const long long framesBefore = frames;
    readFor(MeasureMs, [] { return false; });
    cpu = watch.stop();
    framesPerSecond = double(frames - framesBefore) * 1000.0 / MeasureMs;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty(ReferenceVariable))
        return referenceWindow(argc, argv, qEnvironmentVariable(ReferenceVariable).toDouble());

    QCoreApplication app(argc, argv);
    // Private folders: the simulator's port and the window's socket, settings and logs.
    QTemporaryDir home;
    for (const char* folder :
         {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(folder, QFile::encodeName(path));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As users without a GPU have it.
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("LUCIVO_SOCKET"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    const QString socketPath = home.filePath(QStringLiteral("XDG_RUNTIME_DIR/lucivo/control.sock"));
    const QString sequencePath = home.filePath(QStringLiteral("fast-loop.json"));
    QFile sequence(sequencePath);
    if (!sequence.open(QIODevice::WriteOnly) || sequence.write(FastLoop) < 0)
        return 1;
    sequence.close();

    boardsim::SimulatorOptions options;
    options.baudRate = 115200;
    boardsim::BoardSimulator board(options);

    std::printf("before: %s\n", benchsupport::machineLoad().c_str());
    WindowRun run;
    if (!runInWindow(environment, socketPath, board, sequencePath, run))
        return 1;
    const std::string loadAfterWindow = benchsupport::machineLoad();
    Cpu reference;
    double referenceFramesPerSecond = 0;
    if (run.linesPerSecond <= 0) {
        std::fprintf(stderr, "window_run_bench: the window wrote no run log lines\n");
        return 1;
    }
    if (!runReference(environment, run.linesPerSecond, reference, referenceFramesPerSecond))
        return 1;

    const double p50 = benchsupport::percentile(run.roundTripMs, 0.5);
    const double p99 = benchsupport::percentile(run.roundTripMs, 0.99);
    std::printf("a looping run of no time over 8 LED channels at 115200 baud, %d s, polling on:\n",
                MeasureMs / 1000);
    std::printf("  the window: %.0f run log lines/s, %.0f board requests/s, %.0f frames/s, CPU "
                "%.1f %% of a core (its X server %.1f %%); %s\n",
                run.linesPerSecond, double(run.boardRequests) * 1000.0 / MeasureMs,
                run.framesPerSecond, run.cpu.programPct, run.cpu.serverPct,
                loadAfterWindow.c_str());
    std::printf("  a plain Qt Quick window appending %.0f lines/s: %.0f frames/s, CPU %.1f %% (its "
                "X server %.1f %%); ratio %.2f; CPU per frame: ratio %.2f\n",
                run.linesPerSecond, referenceFramesPerSecond, reference.programPct,
                reference.serverPct, run.cpu.programPct / reference.programPct,
                (run.cpu.programPct / run.framesPerSecond)
                    / (reference.programPct / referenceFramesPerSecond));
    std::printf("  board.state round trip during the run: p50 %.2f ms, p99 %.2f ms, max %.2f ms "
                "over %zu calls\n",
                p50, p99, benchsupport::percentile(run.roundTripMs, 1.0), run.roundTripMs.size());
    std::printf("run_cpu_pct=%.1f reference_cpu_pct=%.1f run_lines_per_s=%.0f run_fps=%.0f "
                "reference_fps=%.0f\n"
                "state_p50_ms=%.2f state_p99_ms=%.2f\n%s\n",
                run.cpu.programPct, reference.programPct, run.linesPerSecond, run.framesPerSecond,
                referenceFramesPerSecond, p50, p99, benchsupport::machineLoad().c_str());
    return 0;
}
