// The lucivo program itself, as the operator's desktop runs it: ended by a
// signal as by its close button, and started a second time. Judged at the
// board simulator and at the control socket's file.
#include "ControlSocketPath.h"
#include "Eventually.h"
#include "PrivateSimulators.h"
#include "RpcClient.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

#include <sys/stat.h>

using testsupport::EventuallyMs;

namespace {

// The program is looked for in the folder that holds this test's own binary.
QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lucivo");
}

// The inode tells one socket file from another that later takes its path; 0 when stat fails, as
// while no file is there.
ino_t socketInode()
{
    struct stat info {};
    return ::stat(QFile::encodeName(controlSocketPath()).constData(), &info) == 0 ? info.st_ino : 0;
}

// A client of the window's socket once the window serves it.
std::unique_ptr<RpcClient> clientOfTheWindow()
{
    // The outcome of the wait isn't looked at here: after a time-out the client is made all the
    // same, and the tests notice through connected().
    QTest::qWaitFor(
        [] {
            QLocalSocket probe;
            probe.connectToServer(controlSocketPath());
            return probe.waitForConnected(100);
        },
        EventuallyMs);
    return std::make_unique<RpcClient>(controlSocketPath());
}

// The state is asked first because waitForFinished() returns false for a process that has already
// ended.
bool ended(QProcess& program)
{
    return program.state() == QProcess::NotRunning || program.waitForFinished(EventuallyMs);
}

} // namespace

class WindowProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_simulators.isValid()); }
    void cleanup();

    void signal_endsTheWindowAsItsCloseButtonDoes_data();
    void signal_endsTheWindowAsItsCloseButtonDoes();
    void secondSignalDuringTheSwitchOffs_endsAtOnce();
    void secondStart_raisesTheFirstAndEnds();
    void secondStartWhileTheFirstHangs_replacesItsSocket();

private:
    QProcess& startWindow();
    boardsim::BoardSimulator& connectBoard(RpcClient& client, boardsim::BoardKind kind);

    testsupport::PrivateSimulators m_simulators;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// Runs after each test function and each data row, also when a check failed, so no program is left
// serving the socket for the next one.
void WindowProgramTest::cleanup()
{
    // One test leaves its first program stopped by SIGSTOP, so the programs are let run again
    // before they are killed.
    for (const auto& program : m_programs) {
        ::kill(pid_t(program->processId()), SIGCONT);
        program->kill();
        program->waitForFinished();
    }
    m_programs.clear();
    m_simulators.stopAll();
}

// The returned reference stays good when a later start makes m_programs grow, because the vector
// moves the unique_ptrs and not the processes.
QProcess& WindowProgramTest::startWindow()
{
    m_programs.push_back(std::make_unique<QProcess>());
    QProcess& program = *m_programs.back();
    program.start(programPath(), QStringList());
    program.waitForStarted();
    return program;
}

// The simulator runs in this test, but the window makes the connection: it is told over its
// control socket to open the simulator's link path as its port.
boardsim::BoardSimulator& WindowProgramTest::connectBoard(RpcClient& client,
                                                          boardsim::BoardKind kind)
{
    boardsim::SimulatorOptions options;
    options.board = kind;
    options.channelCount = 4;
    boardsim::BoardSimulator& board = m_simulators.start(options);
    const QString boardName = kind == boardsim::BoardKind::Led ? "led" : "laser";
    client.result("board.connect",
                  {{"port", QString::fromStdString(board.linkPath())}, {"board", boardName}});
    return board;
}

void WindowProgramTest::signal_endsTheWindowAsItsCloseButtonDoes_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("laser");
    QTest::addColumn<bool>("duringRun");
    QTest::addColumn<int>("status");
    QTest::newRow("SIGTERM, LED channels lit by hand and by a run")
        << SIGTERM << false << true << 0;
    QTest::newRow("SIGTERM, laser channel lit, shutter open") << SIGTERM << true << false << 0;
    // 130 is 128 + 2, the usual shell code for SIGINT; SIGTERM and SIGHUP are expected to give a
    // plain 0.
    QTest::newRow("SIGINT, laser channel lit, shutter open") << SIGINT << true << false << 130;
    QTest::newRow("SIGHUP, LED channel lit") << SIGHUP << false << false << 0;
}

void WindowProgramTest::signal_endsTheWindowAsItsCloseButtonDoes()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, laser);
    QFETCH(bool, duringRun);
    QFETCH(int, status);
    QProcess& window = startWindow();
    const std::unique_ptr<RpcClient> client = clientOfTheWindow();
    QVERIFY(client->connected());
    boardsim::BoardSimulator& board =
        connectBoard(*client, laser ? boardsim::BoardKind::Laser : boardsim::BoardKind::Led);
    // Channel numbers start at 1, so channel 2 is channels[1] in the simulator's state below.
    QJsonObject lit{{"channel", 2}, {"on", true}, {"intensity", 40}};
    if (laser)
        lit.insert("shutter", true);
    client->result("channel.set", lit);
    QTemporaryDir folder;
    // The run keeps channel 3 lit for 30 s, far beyond the signal, so the window has to put out a
    // channel lit by hand and one lit by a run.
    if (duringRun) {
        const QString path = folder.filePath("run.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([[{"seqName":"long","channel":3,"bUse":true,"value":30,
                    "waitTime":0,"runTime":30}]])");
        file.close();
        client->result("sequence.load", {{"path", path}});
        client->result("sequence.start");
        QVERIFY(testsupport::eventuallyReceived(board, "@AE03T"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(board.state().channels[1].powered, EventuallyMs);
    QVERIFY(!laser || board.state().channels[1].shutterOpen);

    ::kill(pid_t(window.processId()), signalNumber);
    QVERIFY(ended(window));
    // A process killed by the signal itself would be reported as CrashExit; NormalExit shows that
    // the program handled it and left by its own way.
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), status);
    QVERIFY(!QFileInfo::exists(controlSocketPath()));
    const boardsim::BoardState state = board.state();
    QVERIFY(std::none_of(state.channels.begin(), state.channels.end(), [](const auto& channel) {
        return channel.powered || channel.shutterOpen;
    }));
    // The control mode goes back to the knob last.
    QVERIFY(laser || board.requests().lines().back() == "@AM0");
}

// The channels are switched off one after the other, from 1 up to 4. Channel 4 is the lit one, so
// it is the last to go out and shows whether the series was cut short.
void WindowProgramTest::secondSignalDuringTheSwitchOffs_endsAtOnce()
{
    QProcess& window = startWindow();
    const std::unique_ptr<RpcClient> client = clientOfTheWindow();
    QVERIFY(client->connected());
    boardsim::BoardSimulator& board = connectBoard(*client, boardsim::BoardKind::Led);
    client->result("channel.set", {{"channel", 4}, {"on", true}});
    QTRY_VERIFY_WITH_TIMEOUT(board.state().channels[3].powered, EventuallyMs);
    // A slow board: the switch-offs take a while.
    board.setAnswerDelayMs(400);
    // From here the record holds what was sent around the signals, not the requests that lit the
    // channel.
    board.clearRequests();
    ::kill(pid_t(window.processId()), SIGTERM);
    // The second signal must fall within the series, so it waits until the first switch-off has
    // reached the board.
    QVERIFY(testsupport::eventuallyReceived(board, "@AE01F"));
    ::kill(pid_t(window.processId()), SIGTERM);
    QVERIFY(ended(window));
    // With SIGTERM as 15 this is 143, where a single SIGTERM ends with 0.
    QCOMPARE(window.exitCode(), 128 + SIGTERM);
    QVERIFY(!testsupport::received(board, "@AE04F"));
    QVERIFY(board.state().channels[3].powered);
}

void WindowProgramTest::secondStart_raisesTheFirstAndEnds()
{
    QProcess& first = startWindow();
    const std::unique_ptr<RpcClient> client = clientOfTheWindow();
    QVERIFY(client->connected());
    // Taken before the second start, so a socket file replaced by it would show as another inode.
    const ino_t firstSocket = socketInode();
    QProcess& second = startWindow();
    QVERIFY(ended(second));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(second.readAllStandardOutput()),
             QStringLiteral("Lucivo already runs (pid %1); its window was raised\n")
                 .arg(first.processId()));
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(socketInode(), firstSocket);
    // This connection was opened before the second start and still gets its answer.
    QCOMPARE(client->call("board.state").kind, rpc::Message::Kind::Result);
}

void WindowProgramTest::secondStartWhileTheFirstHangs_replacesItsSocket()
{
    QProcess& first = startWindow();
    // The temporary client shows that the first window serves the socket, and is gone again before
    // that window is stopped.
    QVERIFY(clientOfTheWindow()->connected());
    // SIGSTOP then leaves the process and its socket file in place while nothing answers, which is
    // how a hung window looks from outside.
    const ino_t firstSocket = socketInode();
    ::kill(pid_t(first.processId()), SIGSTOP);
    QProcess& second = startWindow();
    // The second serves the socket once it has waited for the first.
    QTRY_VERIFY_WITH_TIMEOUT(socketInode() != 0 && socketInode() != firstSocket, EventuallyMs);
    // A new client reaches whichever program now serves the path, and the pid in the answer tells
    // which one that is.
    RpcClient client(controlSocketPath());
    const rpc::Message raised = client.call("window.raise");
    QCOMPARE(raised.kind, rpc::Message::Kind::Result);
    QCOMPARE(qint64(raised.result.value("pid").toDouble()), second.processId());
}

QTEST_MAIN(WindowProgramTest)
#include "WindowProgramTest.moc"
