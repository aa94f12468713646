// The lucivo-cli program as a script runs it: through a control socket in
// front of the real host control object, and directly on a simulator port
// through the device core; judged at the board.
#include "ControlScene.h"

#include "PrivateSimulators.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Upper limit for one wait. The waits return as soon as their condition holds, so a long limit
// costs time only when something fails.
const int EventuallyMs = 30000;

// The result of one finished program run; an exit code of -1 matches no status the tests expect.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program is looked for beside the test executable, so the build has to put both in the same
// folder.
QString cliProgram()
{
    return QCoreApplication::applicationDirPath() + "/lucivo-cli";
}

// Runs the program to its end, serving this thread's events meanwhile so
// that a control socket in this process answers it.
CliRun runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(cliProgram(), arguments);
    // Blocking in waitForFinished here would stop this thread's event loop. The control socket
    // could then not answer the program, and each side would wait for the other.
    const bool ended =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, EventuallyMs);
    if (!ended)
        process.kill();
    // After a kill this waits for the process to be gone before its output is read; after a normal
    // end it returns at once.
    process.waitForFinished();
    return {ended ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The name is fixed, so a second call in the same folder replaces the first file. Callers must be
// done with one sequence before they write the next.
QString writeSequenceFile(const QTemporaryDir& folder, const char* json)
{
    const QString path = folder.filePath("run.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(json);
    return path;
}

// Two used steps of one second each on channels 1 and 2, which gives the four switches that the
// run and check tests expect.
const char* const ShortRun = R"([[{"seqName":"expose","channel":1,"bUse":true,"value":30,
    "waitTime":0,"runTime":1},{"seqName":"expose","channel":2,"bUse":true,"value":60,
    "waitTime":0,"runTime":1}]])";

} // namespace

// Runs the built program against a simulated board and judges it by exit status, output and the
// board's own state. QtTest calls init before and cleanup after each test function and each data
// row, so every case starts on a newly started board. The simulators' folder and the sequence
// folder are shared by all cases.
class CliProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void throughTheSocket_connectsSetsReportsRunsAndSwitchesOff();
    void watch_printsTheStateThenEachChangeUntilCtrlC();
    void direct_drivesTheBoardWithoutAWindow();
    void direct_runWithAFailedSwitch_endsWithAFailureStatus();
    void signal_stopsTheRunAndSwitchesItsLitChannelsOff_data();
    void signal_stopsTheRunAndSwitchesItsLitChannelsOff();
    void check_namesEveryFaultAndEndsWithItsStatus();
    void direct_runThatSwitchesNothing_isRefusedWithItsReason();
    void plan_printsEverySwitchFromTheRunsStartWithoutAWindow();

private:
    // The socket tests start the program without --socket, so this has to be the path it tries by
    // itself.
    QString socketPath() const { return m_simulators.runtimeFolder() + "/lucivo/control.sock"; }

    testsupport::PrivateSimulators m_simulators;
    QTemporaryDir m_files;
    // Points to a simulator started through m_simulators and must not be used once stopAll has
    // run; init and the failed-switch test set it anew.
    boardsim::BoardSimulator* m_board = nullptr;
};

// A failure here makes QtTest skip the test functions, which would have no private folder to work
// in.
void CliProgramTest::initTestCase()
{
    QVERIFY(m_simulators.isValid());
}

// The port name is left at its default, which the tests address as "led-sim".
void CliProgramTest::init()
{
    boardsim::SimulatorOptions options;
    options.baudRate = 0;
    m_board = &m_simulators.start(options);
}

void CliProgramTest::cleanup()
{
    m_simulators.stopAll();
    m_board = nullptr;
}

// The scene has to listen before the first program run. That run names the port and makes the host
// connect; the later ones leave --port out and use the board the host already holds.
void CliProgramTest::throughTheSocket_connectsSetsReportsRunsAndSwitchesOff()
{
    ControlScene scene(socketPath());
    QVERIFY(scene.server.listen());

    const CliRun set = runCli({"--port", "led-sim", "set", "2", "--on", "--intensity", "55"});
    QCOMPARE(set.exitCode, 0);
    // What the board took, read back.
    QCOMPARE(set.out, QStringLiteral("channel 2: on, 55.0%\n"));
    // Through the socket: the window's own host control object holds the board.
    QCOMPARE(scene.host.getBoardType(), 8);
    // Channel numbers count from 1 and the board's array from 0, so channel 2 is at index 1; 55 %
    // is kept as 550 tenths.
    QVERIFY(m_board->state().channels[1].powered);
    QCOMPARE(m_board->state().channels[1].intensityTenths, 550);

    const CliRun state = runCli({"--json", "state"});
    QCOMPARE(state.exitCode, 0);
    const QJsonObject stateJson = QJsonDocument::fromJson(state.out.toUtf8()).object();
    QCOMPARE(stateJson.value("connected").toBool(), true);
    QCOMPARE(stateJson.value("channels").toArray().at(1).toObject().value("on").toBool(), true);

    const CliRun run = runCli({"run", writeSequenceFile(m_files, ShortRun)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("4 of 4 switches carried out"), qPrintable(run.out));

    QCOMPARE(runCli({"off"}).exitCode, 0);
    for (const boardsim::ChannelState& channel : m_board->state().channels)
        QVERIFY(!channel.powered);

    // Channel 9 is a well-formed argument, so it passes the parser and is refused only when
    // carried out. That gives status 1, not the 2 of a usage error.
    const CliRun refused = runCli({"set", "9", "--on"});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("channel must be from 1 to 8"), qPrintable(refused.err));
}

void CliProgramTest::watch_printsTheStateThenEachChangeUntilCtrlC()
{
    ControlScene scene(socketPath());
    QVERIFY(scene.server.listen());
    QProcess watch;
    watch.start(cliProgram(), {"--port", "led-sim", "watch"});
    QString out;
    // Each read takes away what has arrived so far, and a line may come in pieces. The text is
    // therefore gathered in out and searched as a whole.
    const auto printed = [&](const QString& text) {
        return QTest::qWaitFor(
            [&] {
                out += QString::fromUtf8(watch.readAllStandardOutput());
                return out.contains(text);
            },
            EventuallyMs);
    };
    // Channel 8 is the last one of the first report. Waiting for it makes sure that the change
    // below comes after the starting state.
    QVERIFY(printed("channel 8: off"));
    // A second program makes the change, so the watching one can learn of it only through the
    // host.
    QCOMPARE(runCli({"set", "6", "--on", "--intensity", "12"}).exitCode, 0);
    QVERIFY2(printed("channel 6: on, 12.0%"), qPrintable(out));
    ::kill(pid_t(watch.processId()), SIGINT);
    // Ctrl-C is the normal way to end a watch and gives status 0, unlike a run, which ends with
    // 130 when stopped.
    QVERIFY(QTest::qWaitFor([&] { return watch.state() == QProcess::NotRunning; }, EventuallyMs));
    QCOMPARE(watch.exitCode(), 0);
}

void CliProgramTest::direct_drivesTheBoardWithoutAWindow()
{
    // No server listens on this path, so the program finds no window and has to open the port
    // itself.
    const QStringList direct{"--socket", QDir(m_simulators.runtimeFolder()).filePath("none.sock"),
                             "--port", "led-sim"};
    // Each command is a process of its own. Channel 3 is still lit for the state query below
    // because the board keeps its state between them.
    const CliRun set = runCli(direct + QStringList{"set", "3", "--on", "--intensity", "25.5"});
    QCOMPARE(set.exitCode, 0);
    QVERIFY(m_board->state().channels[2].powered);
    QCOMPARE(m_board->state().channels[2].intensityTenths, 255);

    // Only the result reaches standard output, whatever the modules trace.
    const CliRun state = runCli(direct + QStringList{"--json", "state"});
    QCOMPARE(state.exitCode, 0);
    QJsonParseError error{};
    const QJsonObject stateJson = QJsonDocument::fromJson(state.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(stateJson.value("channels").toArray().at(2).toObject().value("intensity").toDouble(),
             25.5);
    QVERIFY2(runCli(direct + QStringList{"state"}).out.contains("channel 3: on, 25.5%"),
             qPrintable(runCli(direct + QStringList{"state"}).out));

    const CliRun ports = runCli(direct + QStringList{"ports"});
    QVERIFY(ports.out.contains(QString::fromStdString(m_board->linkPath())));

    const CliRun run =
        runCli(direct + QStringList{"--json", "run", writeSequenceFile(m_files, ShortRun)});
    QCOMPARE(run.exitCode, 0);
    // A run with --json may print further lines while it goes on; the report is the last one.
    const QStringList lines = run.out.trimmed().split('\n');
    const QJsonObject report = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    QCOMPARE(report.value("ok").toBool(), true);
    QCOMPARE(report.value("carried_out").toInt(), 4);

    // Neither a window nor a port is given here. Status 3 keeps this case apart from a failed
    // action (1) and a usage error (2).
    const CliRun noWindow =
        runCli({"--socket", QDir(m_simulators.runtimeFolder()).filePath("none.sock"), "state"});
    QCOMPARE(noWindow.exitCode, 3);
    QVERIFY(noWindow.err.contains("give --port and --board"));
    const CliRun noWindowJson = runCli(
        {"--json", "--socket", QDir(m_simulators.runtimeFolder()).filePath("none.sock"), "state"});
    QCOMPARE(noWindowJson.exitCode, 3);
    // The arguments are already incomplete, so this ends with the usage status whether or not a
    // window could be reached.
    const CliRun usageJson = runCli({"--json", "set", "2"});
    QCOMPARE(usageJson.exitCode, 2);
    // With --json the error goes to standard output as an object, so a script can parse failures
    // in the same way as results.
    QCOMPARE(QJsonDocument::fromJson(usageJson.out.toUtf8())
                 .object()
                 .value("error")
                 .toObject()
                 .value("message"),
             QJsonValue("set needs something to change"));
    QCOMPARE(QJsonDocument::fromJson(noWindowJson.out.toUtf8())
                 .object()
                 .value("error")
                 .toObject()
                 .value("reason"),
             QJsonValue("no_window"));
}

void CliProgramTest::direct_runWithAFailedSwitch_endsWithAFailureStatus()
{
    // The board answers nothing once the run has switched channel 1 on.
    boardsim::SimulatorOptions options;
    options.baudRate = 0;
    options.portName = "flaky-sim";
    // "@AE01T" is the request that switches channel 1 on. The callback reaches the board through
    // m_board, which is set before the program sends its first request.
    options.onRequest = [this](const boardsim::LoggedRequest& request) {
        if (request.line == "@AE01T")
            m_board->setFault(boardsim::Fault::Silent);
    };
    // The board started by init is replaced by one with its own port name and callback; m_board is
    // stale until the next line sets it.
    m_simulators.stopAll();
    m_board = &m_simulators.start(options);
    const CliRun run = runCli({"--socket", QDir(m_simulators.runtimeFolder()).filePath("none.sock"),
                               "--port", "flaky-sim", "run", writeSequenceFile(m_files, ShortRun)});
    QCOMPARE(run.exitCode, 1);
    // Either wording shows a switch that was not carried out; the test leaves open which of the
    // two the program reports.
    QVERIFY2(run.out.contains("FAILED") || run.out.contains("not reached"), qPrintable(run.out));
    QVERIFY2(run.out.contains("run ended: "), qPrintable(run.out));
}

// The three signals share one expectation: an orderly stop with the same exit status.
void CliProgramTest::signal_stopsTheRunAndSwitchesItsLitChannelsOff_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("ctrlC") << int(SIGINT);
    QTest::newRow("terminate") << int(SIGTERM);
    QTest::newRow("terminalClosed") << int(SIGHUP);
}

// The step lasts 600 seconds, far beyond the limit of each wait, so the run can end in time only
// through the signal.
void CliProgramTest::signal_stopsTheRunAndSwitchesItsLitChannelsOff()
{
    QFETCH(int, signalNumber);
    QProcess process;
    process.start(cliProgram(),
                  {"--socket", QDir(m_simulators.runtimeFolder()).filePath("none.sock"), "--port",
                   "led-sim", "run",
                   writeSequenceFile(m_files, R"([[{"seqName":"long","channel":4,"bUse":true,
                       "value":40,"waitTime":0,"runTime":600}]])")});
    QString out;
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += QString::fromUtf8(process.readAllStandardOutput());
            return out.contains("Channel:4 open");
        },
        EventuallyMs));
    // The run logs a switch-on as it sends it.
    QVERIFY(QTest::qWaitFor([&] { return m_board->state().channels[3].powered; }, EventuallyMs));
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, EventuallyMs));
    // Fetches what was printed after the last poll, which includes the closing report checked
    // below.
    out += QString::fromUtf8(process.readAllStandardOutput());
    // A process killed by the signal's default action would count as a crash. A normal exit shows
    // that the program handled the signal and had the chance to switch the channel off.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // 130 is 128 + 2, the shell's usual status for SIGINT; the program gives it for all three
    // signals.
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(out.contains("off (stop)"), qPrintable(out));
    QVERIFY(!m_board->state().channels[3].powered);
}

void CliProgramTest::check_namesEveryFaultAndEndsWithItsStatus()
{
    const CliRun good = runCli({"check", writeSequenceFile(m_files, ShortRun)});
    QCOMPARE(good.exitCode, 0);
    QVERIFY2(good.out.contains("1 sequences, 4 switches"), qPrintable(good.out));
    // Two faults are expected from one file, so checking must go on after the first. The missing
    // "bUse" of step 2 is not among them: it is reported as a notice.
    const CliRun bad = runCli({"--json", "check", writeSequenceFile(m_files, R"([[{"seqName":"a",
        "channel":9,"bUse":true,"value":250},{"seqName":"a","channel":2,"value":10}]])")});
    QCOMPARE(bad.exitCode, 1);
    const QJsonObject report = QJsonDocument::fromJson(bad.out.toUtf8()).object();
    QCOMPARE(report.value("ok"), QJsonValue(false));
    QCOMPARE(report.value("faults").toArray().size(), 2);
    QVERIFY(report.value("faults").toArray().at(0).toString().startsWith(
        R"(sequence 1 ("a"), step 1: "channel")"));
    // The only step lacks "bUse", which counts as false. A file that would switch nothing fails
    // the check even though its values are in range.
    const CliRun nothing = runCli({"check", writeSequenceFile(m_files, R"([[{"seqName":"a",
        "channel":1,"value":20,"runTime":1}]])")});
    QCOMPARE(nothing.exitCode, 1);
    QVERIFY2(nothing.out.contains("no step is used"), qPrintable(nothing.out));
    // This looks at the report of the faulty file above, which was parsed before that file was
    // overwritten.
    QVERIFY(report.value("notices").toVariant().toStringList().contains(
        R"(sequence 1 ("a"), step 2: "bUse" is missing: taken as false, so the step is skipped)"));
}

void CliProgramTest::plan_printsEverySwitchFromTheRunsStartWithoutAWindow()
{
    // The second sequence starts where the first was planned to end; 33.3 % is
    // printed as the tenths the board takes.
    const QString path = writeSequenceFile(m_files, R"([
        [{"seqName":"a","channel":1,"bUse":true,"value":33.3,"waitTime":0,"runTime":1},
         {"seqName":"a","channel":2,"bUse":false,"value":60,"waitTime":0,"runTime":9}],
        [{"seqName":"b","channel":4,"bUse":true,"value":5,"waitTime":0,"waitTimeMs":250,
          "runTime":0,"runTimeMs":500}]])");
    const CliRun plan = runCli({"--json", "plan", path});
    QCOMPARE(plan.exitCode, 0);
    QStringList switches;
    // With --json the plan is one object per line. Each is squeezed into a short string, so one
    // comparison covers order, times and levels.
    for (const QString& line : plan.out.trimmed().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
        switches << QStringLiteral("%1.%2 ch%3 %4@%5 %6")
                        .arg(entry.value("sequence").toString())
                        .arg(entry.value("step").toInt())
                        .arg(entry.value("channel").toInt())
                        .arg(entry.value("switch").toString())
                        .arg(entry.value("at_ms").toDouble())
                        .arg(entry.value("intensity").toDouble());
    }
    // Sequence a ends at 1000 ms. The first step of b waits 0 s + 250 ms and goes on at 1250, then
    // runs 0 s + 500 ms and goes off at 1750. The unused step of 9 seconds is not listed and does
    // not delay b.
    QCOMPARE(switches,
             (QStringList{"a.1 ch1 on@0 33.3", "a.1 ch1 off@1000 33.3", "b.1 ch4 on@1250 5",
                          "b.1 ch4 off@1750 5"}));
    QVERIFY(runCli({"plan", path}).out.contains("4 switches over 1.750 s"));
    // A file that cannot be read is a failure of the command, status 1, and not a usage error.
    QCOMPARE(runCli({"plan", m_files.filePath("missing.json")}).exitCode, 1);
}

// Without "bUse" the only step is skipped, so nothing is left to run. The refusal must be in the
// final report and in the exit status.
void CliProgramTest::direct_runThatSwitchesNothing_isRefusedWithItsReason()
{
    const QString none = QDir(m_simulators.runtimeFolder()).filePath("none.sock");
    const QString file = writeSequenceFile(m_files, R"([[{"seqName":"a","channel":1,"value":20,
        "runTime":1}]])");
    const CliRun run = runCli({"--socket", none, "--port", "led-sim", "--json", "run", file});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject report =
        QJsonDocument::fromJson(run.out.trimmed().split('\n').last().toUtf8()).object();
    QCOMPARE(report.value("ok"), QJsonValue(false));
    QCOMPARE(report.value("end").toObject().value("reason"), QJsonValue("refused"));
    // rfind with position 0 matches only at the start of the line. Other requests may have reached
    // the board, but none that switches a channel.
    for (const std::string& request : m_board->requests().lines())
        QVERIFY2(request.rfind("@AE", 0) != 0, request.c_str());
}

// Creates a QCoreApplication, which the event loop and applicationDirPath need, without asking for
// a display.
QTEST_GUILESS_MAIN(CliProgramTest)
#include "CliProgramTest.moc"
