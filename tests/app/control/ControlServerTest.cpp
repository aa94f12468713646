// The control socket against the board simulator, through the real host
// control object, sequencer, core and modules; judged at the board.
#include "ControlCommands.h"
#include "ControlConnection.h"
#include "ControlScene.h"
#include "RpcClient.h"

#include "FileFaults.h"
#include "PrivateSimulators.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A ceiling, not a delay: the waits below return as soon as their condition holds, so only a
// failing test spends the whole time.
const int EventuallyMs = RpcClient::EventuallyMs;

// Text that is not a JSON object gives an empty object without any failure. A bare array is lost
// that way too, which is why a test that needs one wraps it in an object and takes it out by key.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Walks the channels of a and reads b at the same index, so b must have at least as many channels
// as a.
bool samePowerAndIntensity(const boardsim::BoardState& a, const boardsim::BoardState& b)
{
    for (std::size_t i = 0; i < a.channels.size(); ++i) {
        if (a.channels[i].powered != b.channels[i].powered
            || a.channels[i].intensityTenths != b.channels[i].intensityTenths
            || a.channels[i].duty != b.channels[i].duty
            || a.channels[i].period != b.channels[i].period)
            return false;
    }
    return true;
}

} // namespace

// Each test function, and each data row of one, gets its own simulated board and its own scene
// from init(), and cleanup() takes them down again, so no board state or client carries over. The
// server lives in the test's own thread and answers only while the event loop runs; that is why
// the raw-socket tests wait with qWait or qWaitFor and never block in a read.
class ControlServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void socket_isPrivateToTheUserAndASecondServerStandsBack();
    void anotherUser_isRefusedByThePeerCheck();
    void connectAndState_giveTheBoardAsPolled();
    void channelSet_andChannelsOff_reachTheBoard();
    void events_reportChangesAndALostAndRestoredBoard();
    void sequence_loadsRunsReportsAndEnds();
    void refusals_haveTheirCodeAndReasonInEnglish();
    void badRequest_getsAnErrorAndChangesNothing_data();
    void badRequest_getsAnErrorAndChangesNothing();
    void overlongLine_dropsThatClientOnly_data();
    void overlongLine_dropsThatClientOnly();
    void lineOfExactly64KiB_isRead();
    void clientThatNeverReads_isDroppedAndOthersGoOn();
    void fiftyClients_areAllServedAndTooManyAreTurnedAway();
    void halfClosedClient_getsEveryAnswerBeforeTheClose();
    void subscriberThatNeverReads_isDroppedAndOthersGoOn();
    void pipelinedRequests_areAnsweredInOrderAndAReaderIsNeverDropped();
    void batch_getsAnArrayOfAnswersAndNoneForNotifications_data();
    void batch_getsAnArrayOfAnswersAndNoneForNotifications();
    void idleClient_isClosedAndASubscriberStays();
    void channelSet_answersWithWhatTheBoardTookAndStateShowsIt();
    void channelSet_whileTheWindowIsBehindPolling_answersWithTheNewValue();
    void channelSet_commandedAgainInThePassItWaitsFor_answersWithTheBoardsLaterValue();
    void sequenceFinished_saysTheEndWithItsReasonAndWhatWasSwitchedOff_data();
    void sequenceFinished_saysTheEndWithItsReasonAndWhatWasSwitchedOff();

private:
    QJsonObject connectLed();
    QString socketPath() const { return m_simulators.runtimeFolder() + "/lucivo/control.sock"; }

    // Owns the simulators and the private runtime folder the socket lies in. Declared before the
    // scene, so it is also destroyed after it.
    testsupport::PrivateSimulators m_simulators;
    // Not owned: points at the simulator that init() started, and is null again once cleanup() has
    // stopped it.
    boardsim::BoardSimulator* m_board = nullptr;
    std::unique_ptr<ControlScene> m_scene;
};

// Runs once before all tests. If it fails, QtTest runs none of the test functions, which without
// the simulators' folder would have nowhere to put the socket.
void ControlServerTest::initTestCase()
{
    QVERIFY(m_simulators.isValid());
}

// The simulator starts before the scene, so the board is there before any client can ask for it.
// If the server cannot listen, QtTest skips the test function of this round.
void ControlServerTest::init()
{
    boardsim::SimulatorOptions options;
    options.baudRate = 0;
    m_board = &m_simulators.start(options);
    m_scene = std::make_unique<ControlScene>(socketPath());
    QVERIFY(m_scene->server.listen());
}

// The reverse order of init(): the scene goes first, so that the server and the core let go of the
// port while the simulated board still exists.
void ControlServerTest::cleanup()
{
    m_scene.reset();
    m_simulators.stopAll();
    m_board = nullptr;
}

// The client used here is gone on return, yet the board stays connected: the connection belongs to
// the scene's control objects and not to the client that asked for it. Later clients in the same
// test therefore find the board already there.
QJsonObject ControlServerTest::connectLed()
{
    RpcClient client(socketPath());
    return client.result("board.connect", {{"port", "led-sim"}, {"board", "led"}});
}

// Checks file modes on disk, then that a second server on the same path gives way without
// disturbing the first.
void ControlServerTest::socket_isPrivateToTheUserAndASecondServerStandsBack()
{
    struct stat socketInfo {};
    QCOMPARE(stat(socketPath().toUtf8().constData(), &socketInfo), 0);
    QVERIFY(S_ISSOCK(socketInfo.st_mode));
    // The mask drops the file type bits and leaves the permissions. On Linux connecting to a Unix
    // socket needs write permission on its file, so 0600 keeps other users out, and 0700 on the
    // folder keeps them from reaching the path.
    QCOMPARE(socketInfo.st_mode & 0777, 0600u);
    struct stat folderInfo {};
    QCOMPARE(stat(QFileInfo(socketPath()).absolutePath().toUtf8().constData(), &folderInfo), 0);
    QCOMPARE(folderInfo.st_mode & 0777, 0700u);

    // A second program finds the first one serving and leaves it be.
    ControlServer second(m_scene->objects(), socketPath());
    QVERIFY(!second.listen());
    // This client must still reach the first server. Had the second one removed or replaced the
    // socket file before giving up, the connection would fail here.
    RpcClient client(socketPath());
    QVERIFY(client.result("board.state").contains("connected"));
}

// A forked child becomes another user, connects, and reports through its exit status; the parent
// keeps serving meanwhile. Exit status 0 means refused as wanted, 1 an answer other than the
// refusal, 3 that the user could not be changed, 4 that there was no connection, and 5 that the
// request was not written whole.
void ControlServerTest::anotherUser_isRefusedByThePeerCheck()
{
    if (geteuid() != 0)
        QSKIP("connecting as another user needs root");
    // Opened up on purpose, so that only the peer check stands in the way.
    const QByteArray socketFile = socketPath().toUtf8();
    const QByteArray folder = QFileInfo(socketPath()).absolutePath().toUtf8();
    const QByteArray runtimeFolder = m_simulators.runtimeFolder().toUtf8();
    // 0711 lets other users pass through a folder without listing it, which is all a connect by
    // full path needs. Every folder on the way that shuts them out has to be opened, or the child
    // would fail with status 4 before the peer check is reached.
    QCOMPARE(chmod(runtimeFolder.constData(), 0711), 0);
    QCOMPARE(chmod(folder.constData(), 0711), 0);
    QCOMPARE(chmod(socketFile.constData(), 0666), 0);
    // Built before the fork, because the child must not allocate memory: another thread may have
    // held the allocator's lock at the moment of the fork.
    const QByteArray request = rpc::requestLine(1, "board.state", {});
    const pid_t child = fork();
    if (child == 0) {
        // Only plain system calls between fork and _exit.
        const uid_t nobody = 65534;
        // The group goes first: after setuid the child is no longer root and could not change its
        // group any more.
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(3);
        // Ends the child by signal if a read blocks for good, so that no stray process outlives
        // the test run.
        alarm(60);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, socketFile.constData(), sizeof address.sun_path);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(4);
        if (::write(fd, request.constData(), size_t(request.size())) != request.size())
            _exit(5);
        // Zero-filled, and the loop below reads at most one byte less than its size, so the text
        // stays terminated for strstr however much arrives.
        char answer[4096] = {};
        std::size_t length = 0;
        ssize_t got = 0;
        // The first line: the refusal, or the answer a foreign user must not get.
        while (length < sizeof answer - 1 && !memchr(answer, '\n', length)
               && (got = ::read(fd, answer + length, sizeof answer - 1 - length)) > 0)
            length += std::size_t(got);
        // Both halves are needed: the refusal must be there, and no result may stand beside it.
        const bool refused = strstr(answer, "serves only its own user") != nullptr
            && strstr(answer, "\"result\"") == nullptr;
        _exit(refused ? 0 : 1);
    }
    QVERIFY(child > 0);
    int status = -1;
    // Polls with WNOHANG because the server runs in this process: a blocking waitpid would stop
    // the event loop, the server would never answer, and child and parent would wait for each
    // other.
    QVERIFY(
        QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, EventuallyMs));
    // The modes are put back before the child's verdict is checked, since a failing check returns
    // at once and would leave the folders open.
    chmod(runtimeFolder.constData(), 0700);
    chmod(folder.constData(), 0700);
    chmod(socketFile.constData(), 0600);
    // False when a signal ended the child, such as the one from its alarm; the exit status has a
    // meaning only after a normal exit.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// The state is set on the simulated board before the connect, so what board.state shows can only
// have come from polling, not from a command.
void ControlServerTest::connectAndState_giveTheBoardAsPolled()
{
    // The board counts from index 0 and in tenths of a percent, the clients from 1 and in percent:
    // index 2 with 255 is channel 3 at 25.5.
    boardsim::BoardState state(8);
    state.channels[2].powered = true;
    state.channels[2].intensityTenths = 255;
    m_board->setState(state);

    RpcClient client(socketPath());
    const QJsonArray ports = client.result("ports.list").value("ports").toArray();
    // contains() compares whole objects, so the listed port must have exactly these three members
    // with these values; one member more would fail the test.
    const QJsonObject simPort{{"path", QString::fromStdString(m_board->linkPath())},
                              {"name", "led-sim"},
                              {"kind", "virtual"}};
    QVERIFY(ports.contains(simPort));

    // Connects by the device path here, while connectLed() gives the short name; the server takes
    // both for the same port.
    const QJsonObject connected =
        client.result("board.connect", {{"port", simPort.value("path")}, {"board", "led"}});
    QCOMPARE(connected.value("connected"), QJsonValue(true));
    QCOMPARE(connected.value("board"), QJsonValue("led"));
    QCOMPARE(connected.value("channels").toArray().size(), 8);

    QJsonObject third;
    // polled_at becomes a string once the channel has been read from the board; until then the
    // values checked below say nothing. A channel list that is still too short gives an empty
    // object here, which counts as not yet polled.
    QVERIFY(QTest::qWaitFor(
        [&] {
            third = client.result("board.state").value("channels").toArray().at(2).toObject();
            return third.value("polled_at").isString();
        },
        EventuallyMs));
    QCOMPARE(third.value("on"), QJsonValue(true));
    QCOMPARE(third.value("intensity"), QJsonValue(25.5));
    // The LED board has no shutter; pulse settings are not read back.
    QVERIFY(third.value("shutter").isNull());
    QVERIFY(third.value("duty").isNull());

    QCOMPARE(client.result("board.disconnect").value("connected"), QJsonValue(false));
    // Without a board the channel list is empty, rather than showing the values last polled.
    QCOMPARE(client.result("board.state").value("channels").toArray().size(), 0);
}

// Channel numbers on the wire start at 1, so channels 2 and 5 are looked up at indices 1 and 4 on
// the board.
void ControlServerTest::channelSet_andChannelsOff_reachTheBoard()
{
    QCOMPARE(connectLed().value("connected"), QJsonValue(true));
    RpcClient client(socketPath());
    QCOMPARE(client.result("channel.set", parse(R"({"channel":2,"on":true,"intensity":42.5})"))
                 .value("channel"),
             QJsonValue(2));
    QCOMPARE(client
                 .result("channel.set", parse(R"({"channel":5,"on":true,"duty":30,"period":20,
                                                    "pwm":true})"))
                 .value("channel"),
             QJsonValue(5));
    // The board takes tenths of a percent.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // One snapshot for all the conditions, so they must hold at the same moment. 42.5
            // percent arrives as 425 and a duty of 30 as 300, while the period of 20 is passed on
            // unscaled.
            const boardsim::BoardState state = m_board->state();
            return state.channels[1].powered && state.channels[1].intensityTenths == 425
                && state.channels[4].powered && state.channels[4].outputEnabled
                && state.channels[4].period == 20 && state.channels[4].duty == 300;
        },
        EventuallyMs));

    // The answer counts all eight channels of the board, not just the two that were on.
    QCOMPARE(client.result("channels.off").value("channels"), QJsonValue(8));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const boardsim::BoardState state = m_board->state();
            return !state.channels[1].powered && !state.channels[4].powered;
        },
        EventuallyMs));
}

// One client watches while another commands, so the events are shown to reach a client that did
// not cause them.
void ControlServerTest::events_reportChangesAndALostAndRestoredBoard()
{
    connectLed();
    RpcClient watcher(socketPath());
    // Subscribing without parameters asks for all the event kinds, and the answer lists what was
    // granted.
    QCOMPARE(watcher.result("events.subscribe").value("kinds").toArray().size(), 6);
    RpcClient client(socketPath());
    client.result("channel.set", parse(R"({"channel":3,"on":true})"));
    QVERIFY(watcher.waitForNotification("channel.changed", [](const QJsonObject& channel) {
        return channel.value("channel") == 3 && channel.value("on") == true;
    }));

    m_board->hangUp();
    QVERIFY(watcher.waitForNotification("board.lost", [&](const QJsonObject& params) {
        return params.value("port").toString().endsWith("led-sim");
    }));
    // The state must follow the loss as well: a client that asks after the event is not told that
    // the board is still connected.
    QCOMPARE(client.result("board.state").value("connected"), QJsonValue(false));
    m_board->comeBack();
    QVERIFY(watcher.waitForNotification("board.restored", [](const QJsonObject&) { return true; }));

    // Only the kinds asked for come.
    RpcClient narrow(socketPath());
    narrow.result("events.subscribe", parse(R"({"kinds":["board.lost"]})"));
    // This change is the bait: with every kind subscribed it would bring a channel.changed before
    // the loss, and the list of kinds seen below would not be board.lost alone.
    client.result("channel.set", parse(R"({"channel":3,"on":false})"));
    m_board->hangUp();
    QVERIFY(narrow.waitForNotification("board.lost", [](const QJsonObject&) { return true; }));
    QCOMPARE(narrow.notificationsSeen(), QStringList{"board.lost"});
}

// Follows one run from a file on disk through load, start and end, watching the answers, the
// events, the window's list model and the board.
void ControlServerTest::sequence_loadsRunsReportsAndEnds()
{
    connectLed();
    QTemporaryDir folder;
    const QString path = folder.filePath("run.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The outer array holds sequences and each inner one the steps of a sequence, so these two
    // steps make one sequence, and one row in the list model. The second step has bUse false.
    file.write(R"([[{"seqName":"expose","channel":1,"bUse":true,"value":30,"waitTime":0,
                     "runTime":1},
                    {"seqName":"expose","channel":2,"bUse":false,"value":0,"waitTime":0,
                     "runTime":0}]])");
    // Closing writes out what QFile still buffers; the server opens the path on its own and would
    // otherwise find the file short or empty.
    file.close();

    RpcClient client(socketPath());
    // Subscribed before the start, so that the first log lines of a run this short cannot be
    // missed.
    client.result("events.subscribe", parse(R"({"kinds":["sequence.progress","sequence.log"]})"));
    QCOMPARE(client.result("sequence.load", {{"path", path}}).value("sequences"), QJsonValue(1));
    QCOMPARE(m_scene->runList.rowCount(), 1);
    QCOMPARE(m_scene->runList.data(m_scene->runList.index(0), SequenceRunModel::SeqRole),
             QVariant("expose"));
    m_board->clearRequests();
    QCOMPARE(client.result("sequence.start").value("running"), QJsonValue(true));
    QCOMPARE(client.result("sequence.state").value("sequence"), QJsonValue("expose"));
    // A second start while the run goes on is refused, and the run is not disturbed: its end is
    // still awaited below.
    QCOMPARE(client.call("sequence.start").error.code, int(rpc::RunInProgress));
    QVERIFY(client.waitForNotification("sequence.log", [](const QJsonObject& params) {
        return params.value("line").toString().contains("Channel:1 open");
    }));
    QVERIFY(client.waitForNotification("sequence.progress", [](const QJsonObject& state) {
        return state.value("running") == false && state.value("progress") == 100;
    }));
    QVERIFY(!m_board->state().channels[0].powered);
    // The end of the run takes the power away but leaves the intensity as the step set it: 30
    // percent, 300 in tenths.
    QCOMPARE(m_board->state().channels[0].intensityTenths, 300);
    // Stopping when nothing runs is no error; the answer just says that nothing is being stopped.
    QCOMPARE(client.result("sequence.stop").value("stopping"), QJsonValue(false));
}

// The refusals come in the order of the states they need: first without a board, then with one,
// then with a sequence running. Moving a call to another place can change which refusal it gets.
void ControlServerTest::refusals_haveTheirCodeAndReasonInEnglish()
{
    // A failed comparison returns from this lambda only: the test is marked as failed but goes on
    // with the next refusal. An empty reason stands for an answer that gives none.
    const auto expectRefusal = [](const rpc::Message& answer, int code, const char* reason,
                                  const char* message) {
        QCOMPARE(answer.kind, rpc::Message::Kind::Error);
        QCOMPARE(answer.error.code, code);
        QCOMPARE(answer.error.reason, QString(reason));
        QCOMPARE(answer.error.message, QString(message));
    };
    RpcClient client(socketPath());
    expectRefusal(client.call("channel.set", parse(R"({"channel":1,"on":true})")),
                  rpc::NotConnected, "not_connected", "no board is connected");
    // No board is connected here either, yet the answer is about the channel: parameters are
    // checked before the connection is. Channel 1 above passes that check and gets as far as
    // not_connected.
    expectRefusal(client.call("channel.set", parse(R"({"channel":0,"on":true})")),
                  rpc::InvalidParams, "", "channel must be from 1 to 8 (the board's count)");
    const rpc::Message badPort =
        client.call("board.connect", {{"port", "/nonexistent/port"}, {"board", "laser"}});
    expectRefusal(badPort, rpc::NoBoard, "no_board",
                  "no laser board could be connected on /nonexistent/port");
    QVERIFY(!badPort.error.detail.isEmpty());
    // The window's board choice is as it was.
    QCOMPARE(client.result("board.state").value("board"), QJsonValue("led"));
    // Still without a board: the missing sequence is reported ahead of the missing connection.
    expectRefusal(client.call("sequence.start"), rpc::SequenceRefused, "no_sequence",
                  "no sequence loaded");
    const rpc::Message noFile = client.call("sequence.load", {{"path", "/nonexistent/run.json"}});
    expectRefusal(noFile, rpc::FileRefused, "file_refused", "the sequence file was refused");
    QVERIFY(noFile.error.detail.startsWith("cannot open /nonexistent/run.json"));
    // A FIFO without a writer would hold the window in its open; a writer
    // lets it go after the wait ceiling, so that the fault fails, not hangs.
    const QString fifo = m_simulators.runtimeFolder() + QStringLiteral("/run.json");
    QCOMPARE(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    {
        // The inner block bounds the releaser's life, so it is gone before the test goes on with
        // the board.
        const testsupport::FifoReleaser releaser(fifo.toStdString(), EventuallyMs);
        const rpc::Message special = client.call("sequence.load", {{"path", fifo}});
        expectRefusal(special, rpc::FileRefused, "file_refused", "the sequence file was refused");
        QCOMPARE(special.error.detail,
                 QStringLiteral("cannot open %1: not a regular file").arg(fifo));
    }

    connectLed();
    // Asking again for the board it has is no fault; another port is.
    QCOMPARE(
        client.result("board.connect", {{"port", "led-sim"}, {"board", "led"}}).value("connected"),
        QJsonValue(true));
    expectRefusal(client.call("board.connect", {{"port", "ttyUSB7"}, {"board", "led"}}),
                  rpc::AlreadyConnected, "already_connected",
                  qPrintable(QStringLiteral("already connected to %1; disconnect first")
                                 .arg(QString::fromStdString(m_board->linkPath()))));
    // Channel 9 is a well-formed number that this board does not have, so it gets
    // ChannelUnsupported, whereas 0 above was refused as a bad parameter.
    expectRefusal(client.call("channel.set", parse(R"({"channel":9,"on":true})")),
                  rpc::ChannelUnsupported, "channel_unsupported", "channel must be from 1 to 8");
    expectRefusal(client.call("channel.set", parse(R"({"channel":1,"shutter":true})")),
                  rpc::ChannelUnsupported, "setting_unsupported", "the LED board has no shutter");

    // A run that would switch nothing is refused, not done.
    QCOMPARE(client
                 .result("sequence.load", parse(R"({"sequences":[[{"seqName":"none","channel":1,
                     "bUse":false,"value":10,"waitTime":0,"runTime":1}]]})"))
                 .value("switches"),
             QJsonValue(0));
    // The load accepted this sequence and reported 0 switches, because its only step has bUse
    // false. The refusal comes at the start, and sequence.state must then show no run left behind.
    const rpc::Message nothingToRun = client.call("sequence.start");
    expectRefusal(nothingToRun, rpc::SequenceRefused, "refused",
                  "the run was refused before it started");
    QVERIFY(!nothingToRun.error.detail.isEmpty());
    QCOMPARE(client.result("sequence.state").value("running"), QJsonValue(false));

    // A runTime of 600 keeps the run going until it is stopped, so the disconnect below surely
    // meets a running sequence.
    QCOMPARE(client
                 .result("sequence.load", parse(R"({"sequences":[[{"seqName":"long","channel":1,
                     "bUse":true,"value":10,"waitTime":0,"runTime":600}]]})"))
                 .value("sequences"),
             QJsonValue(1));
    client.result("sequence.start");
    expectRefusal(client.call("board.disconnect"), rpc::RunInProgress, "run_in_progress",
                  "a sequence is running; stop it first");
    client.result("sequence.stop");
    // The stop is answered before the run has wound down, and until then the disconnect is refused
    // as above. It is therefore repeated until it gets a result.
    QVERIFY(QTest::qWaitFor(
        [&] { return client.call("board.disconnect").kind == rpc::Message::Kind::Result; },
        EventuallyMs));
}

// One row for each way a request can be wrong, with the code it must get. Some rows also carry a
// valid setting, to show that a refused request is not carried out in part.
void ControlServerTest::badRequest_getsAnErrorAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("code");
    // Rows may be broken over several source lines; the test turns those line feeds into spaces
    // before sending.
    const auto row = [](const char* name, const char* line, int code) {
        QTest::newRow(name) << QByteArray(line) << code;
    };
    row("malformedJson", R"({"jsonrpc":"2.0","id":1,"method":)", rpc::ParseError);
    row("notAnObject", R"(5)", rpc::InvalidRequest);
    // The unknown method outweighs the list given as params. The same kind of list sent to a known
    // method, in paramsAsList below, is what gives InvalidParams.
    row("unknownMethodWithListParams", R"({"jsonrpc":"2.0","id":1,"method":"board.explode",
        "params":[1]})",
        rpc::MethodNotFound);
    row("noVersion", R"({"id":1,"method":"board.state"})", rpc::InvalidRequest);
    row("unknownMethod", R"({"jsonrpc":"2.0","id":1,"method":"board.explode"})",
        rpc::MethodNotFound);
    row("channelAsText",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set","params":{"channel":"1","on":true}})",
        rpc::InvalidParams);
    row("intensityOutOfRange",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set",
            "params":{"channel":1,"on":true,"intensity":150}})",
        rpc::InvalidParams);
    // The intensity of 50 is valid and only the text in "on" is wrong; the 50 must not reach the
    // board.
    row("halfGoodHalfBad",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set",
            "params":{"channel":1,"intensity":50,"on":"yes"}})",
        rpc::InvalidParams);
    row("channelBeyondTheBoard",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set","params":{"channel":9,"on":true}})",
        rpc::ChannelUnsupported);
    // Here every parameter is well formed, but the LED board has no shutter. The refusal must come
    // before the intensity of 60 is posted.
    row("shutterOnLed",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set",
            "params":{"channel":1,"intensity":60,"shutter":true}})",
        rpc::ChannelUnsupported);
    row("inlineStepBeyondTheChannels",
        R"({"jsonrpc":"2.0","id":1,"method":"sequence.load",
            "params":{"sequences":[[{"seqName":"a","channel":9,"bUse":true,"value":5}]]}})",
        rpc::SequenceRefused);
    row("pwmWithoutDuty",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set","params":{"channel":1,"pwm":true}})",
        rpc::InvalidParams);
    row("unknownParameter",
        R"({"jsonrpc":"2.0","id":1,"method":"channels.off","params":{"all":true}})",
        rpc::InvalidParams);
    row("paramsAsList", R"({"jsonrpc":"2.0","id":1,"method":"channel.set","params":[1,true]})",
        rpc::InvalidParams);
    row("boardKindUnknown",
        R"({"jsonrpc":"2.0","id":1,"method":"board.connect",
            "params":{"port":"led-sim","board":"lamp"}})",
        rpc::InvalidParams);
    row("relativeSequencePath",
        R"({"jsonrpc":"2.0","id":1,"method":"sequence.load","params":{"path":"run.json"}})",
        rpc::InvalidParams);
    row("unknownEventKind",
        R"({"jsonrpc":"2.0","id":1,"method":"events.subscribe","params":{"kinds":["all"]}})",
        rpc::InvalidParams);
}

// Compares the board before and after the bad line. Since nothing announces that nothing happened,
// a good command sent afterwards on channel 8 serves as the marker to wait for.
void ControlServerTest::badRequest_getsAnErrorAndChangesNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(int, code);
    connectLed();
    RpcClient client(socketPath());
    // Channel 8 having been polled shows that the board is connected and being read, so the
    // snapshot below is taken from a board in normal service.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return client.result("board.state")
                .value("channels")
                .toArray()
                .at(7)
                .toObject()
                .value("polled_at")
                .isString();
        },
        EventuallyMs));
    const boardsim::BoardState before = m_board->state();

    // A line feed ends a request, so those inside the raw strings become spaces, which JSON takes
    // as the same white space. The single one added here ends the line.
    client.sendLine(line.replace('\n', ' ') + '\n');
    const rpc::Message answer = client.nextAnswer();
    QCOMPARE(answer.kind, rpc::Message::Kind::Error);
    QCOMPARE(answer.error.code, code);
    // A command posted now goes out after anything the bad line might have posted.
    client.result("channel.set", parse(R"({"channel":8,"on":true})"));
    QVERIFY(QTest::qWaitFor([&] { return m_board->state().channels[7].powered; }, EventuallyMs));
    boardsim::BoardState after = m_board->state();
    // Takes the marker's own change out of the comparison: channel 8 was off in the snapshot and
    // is on only because of the command above.
    after.channels[7].powered = false;
    QVERIFY(samePowerAndIntensity(before, after));
}

void ControlServerTest::overlongLine_dropsThatClientOnly_data()
{
    QTest::addColumn<QByteArray>("line");
    // 70 KiB without a line feed: the server has to refuse on length alone, without waiting for an
    // end that never comes.
    QTest::newRow("noEnd") << QByteArray(70 * 1024, 'x');
    // Valid JSON for a known method with its line feed, so the length is what must get it refused.
    const QByteArray padded = R"({"jsonrpc":"2.0","id":1,"method":"board.state","params":{"x":")"
        + QByteArray(70 * 1024, 'x') + R"("}})" + '\n';
    QTest::newRow("wellFormedWithEnd") << padded;
    // One byte over the limit, the line feed not counted. The test after this one sends exactly
    // the limit and must be answered, so the two pin the boundary from both sides.
    QTest::newRow("justOver") << QByteArray(ControlConnection::MaxLineBytes + 1, ' ') + '\n';
}

// The bystander is connected before the flood and asks after it, so its answer shows that a
// connection already open survives. The flooder must get its error line first and be closed only
// then.
void ControlServerTest::overlongLine_dropsThatClientOnly()
{
    QFETCH(QByteArray, line);
    RpcClient flooder(socketPath());
    RpcClient bystander(socketPath());
    flooder.sendLine(line);
    const rpc::Message answer = flooder.nextAnswer();
    QCOMPARE(answer.error.code, int(rpc::InvalidRequest));
    QCOMPARE(answer.error.message, QStringLiteral("request line longer than 64 KiB"));
    QVERIFY(flooder.waitForDisconnect());
    QVERIFY(bystander.result("board.state").contains("connected"));
}

void ControlServerTest::lineOfExactly64KiB_isRead()
{
    RpcClient client(socketPath());
    const QByteArray request = R"({"jsonrpc":"2.0","id":1,"method":"board.state"})";
    // Trailing spaces are white space to JSON, so the request stays valid while the line grows to
    // exactly the limit without its line feed.
    client.sendLine(request + QByteArray(ControlConnection::MaxLineBytes - request.size(), ' ')
                    + '\n');
    QCOMPARE(client.nextAnswer().kind, rpc::Message::Kind::Result);
}

// Uses a bare descriptor, because a client object might read from the socket on its own as the
// event loop runs.
void ControlServerTest::clientThatNeverReads_isDroppedAndOthersGoOn()
{
    // Non-blocking, since the server shares this thread: a send that blocked on a full buffer
    // would keep the server from ever emptying it.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, socketPath().toUtf8().constData(), sizeof address.sun_path);
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // Asks for far more than the server keeps for it, and reads none of it.
    // The state is answered from what was polled, without a port scan per
    // request, so that the pile grows fast also on a slow machine.
    const QByteArray request = rpc::requestLine(1, "board.state", {});
    // 200 requests go out in one send, so a few rounds already ask for far more answers than a
    // socket buffer holds.
    QByteArray requests;
    for (int i = 0; i < 200; ++i)
        requests += request;
    bool dropped = false;
    for (int round = 0; round < 2000 && !dropped; ++round) {
        // EAGAIN means only that the buffer is full, so the loop goes on; any other error means
        // that the server has closed. MSG_NOSIGNAL turns the SIGPIPE of such a send, which would
        // kill the test program, into an error code.
        dropped =
            ::send(fd, requests.constData(), requests.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN;
        // Gives the event loop a turn, in which the server reads the requests and piles up its
        // answers.
        QTest::qWait(1);
    }
    // Dropped without reading a byte: the server hangs up.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Asks the kernel whether the other side has hung up, with a time-out of 0 and without
            // reading, so the client remains one that never read a byte.
            pollfd hangUp{fd, POLLRDHUP, 0};
            return ::poll(&hangUp, 1, 0) > 0 && (hangUp.revents & (POLLHUP | POLLRDHUP)) != 0;
        },
        EventuallyMs));
    ::close(fd);

    RpcClient bystander(socketPath());
    QVERIFY(bystander.result("board.state").contains("connected"));
}

void ControlServerTest::fiftyClients_areAllServedAndTooManyAreTurnedAway()
{
    std::vector<std::unique_ptr<RpcClient>> clients;
    // All fifty connect and send before the first answer is read, so the server has them open side
    // by side.
    for (int i = 0; i < 50; ++i) {
        clients.push_back(std::make_unique<RpcClient>(socketPath()));
        clients.back()->sendLine(rpc::requestLine(i, "board.state", {}));
    }
    for (auto& client : clients)
        QCOMPARE(client->nextAnswer().kind, rpc::Message::Kind::Result);

    // Fills up to the server's own limit, so the next client is exactly the first one too many.
    while (int(clients.size()) < ControlServer::MaxClients)
        clients.push_back(std::make_unique<RpcClient>(socketPath()));
    RpcClient oneTooMany(socketPath());
    // This client has sent nothing: the refusal comes unasked, as a line it can read before the
    // connection is closed.
    const rpc::Message refusal = oneTooMany.nextAnswer();
    QCOMPARE(refusal.error.code, int(rpc::ConnectionClosed));
    QCOMPARE(refusal.error.reason, QStringLiteral("too_many_clients"));
    QCOMPARE(refusal.error.message, QStringLiteral("refused: too many clients (64 open)"));
    QVERIFY(oneTooMany.waitForDisconnect());
    // The oldest client is still served, so the newcomer was turned away and nobody was closed to
    // make room for it.
    QCOMPARE(clients.front()->call("board.state").kind, rpc::Message::Kind::Result);
}

namespace {

// A client on a plain descriptor, for what a shell tool does on the wire.
int connectRaw(const QString& path)
{
    // The descriptor is blocking and belongs to the caller, who must close it; -1 means that
    // either step failed. The connect needs no turn of the event loop, because the kernel queues
    // it until the server accepts.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy always ends the text with a zero, and cuts a path that is too long for the address
    // field.
    qstrncpy(address.sun_path, path.toUtf8().constData(), sizeof address.sun_path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void ControlServerTest::halfClosedClient_getsEveryAnswerBeforeTheClose()
{
    connectLed();
    const int fd = connectRaw(socketPath());
    QVERIFY(fd >= 0);
    // As `echo ... | socat - UNIX-CONNECT:...` does: the requests, then the end of its side.
    const QByteArray requests =
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set","params":{"channel":4,"on":true}})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"board.state"})";
    QCOMPARE(::write(fd, requests.constData(), size_t(requests.size())), ssize_t(requests.size()));
    // Ends the sending side only; answers can still be read. The second request has no line feed,
    // so the server must take the end of input as the end of that line.
    QCOMPARE(::shutdown(fd, SHUT_WR), 0);
    QByteArray answers;
    // From here on reads must not block, because the answers are written by the event loop that
    // runs between the tries.
    fcntl(fd, F_SETFL, O_NONBLOCK);
    QVERIFY(QTest::qWaitFor(
        [&] {
            char buffer[65536];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                answers.append(buffer, int(got));
            // A read of 0 is the server's close and ends the wait. With nothing there yet, read
            // gives -1 and the wait goes on.
            return got == 0;
        },
        EventuallyMs));
    ::close(fd);
    // Without trimming, the line feed after the last answer would give an empty third element.
    const QList<QByteArray> lines = answers.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // The first answer has to wait for the board, the second could be given at once; they must
    // still come in the order asked, and both before the close.
    QCOMPARE(rpc::parseMessageLine(lines[0]).id, QJsonValue(1));
    QCOMPARE(rpc::parseMessageLine(lines[0]).result.value("on"), QJsonValue(true));
    QCOMPARE(rpc::parseMessageLine(lines[1]).id, QJsonValue(2));
    QVERIFY(m_board->state().channels[3].powered);
}

// The descriptor subscribes and then never reads, while a second client both paces the changes and
// shows that the others are still served.
void ControlServerTest::subscriberThatNeverReads_isDroppedAndOthersGoOn()
{
    connectLed();
    const int fd = connectRaw(socketPath());
    QVERIFY(fd >= 0);
    const QByteArray subscribe = rpc::requestLine(1, "events.subscribe", {});
    QCOMPARE(::write(fd, subscribe.constData(), size_t(subscribe.size())),
             ssize_t(subscribe.size()));
    RpcClient watcher(socketPath());
    // The board changes by itself, so that only events pile up, some 3.5 KiB a change.
    const auto hungUp = [fd] {
        pollfd hangUp{fd, POLLRDHUP, 0};
        return ::poll(&hangUp, 1, 0) > 0 && (hangUp.revents & (POLLHUP | POLLRDHUP)) != 0;
    };
    // Reads the polled state through the watcher, so each use also checks that the server still
    // answers another client.
    const auto polledOn = [&watcher](bool on) {
        const QJsonArray channels = watcher.result("board.state").value("channels").toArray();
        return channels.at(0).toObject().value("on") == QJsonValue(on);
    };
    boardsim::BoardState state(8);
    // Even changes switch all channels on at 50 percent, odd ones off at 10, so every channel
    // differs from one change to the next. At some 3.5 KiB each, 3000 changes come to about 10 MiB
    // of unread events at most.
    for (int change = 0; change < 3000 && !hungUp(); ++change) {
        const bool on = change % 2 == 0;
        for (boardsim::ChannelState& channel : state.channels) {
            channel.powered = on;
            channel.intensityTenths = on ? 500 : 100;
        }
        m_board->setState(state);
        // Each change polled before the next, however slow polling is.
        QVERIFY(QTest::qWaitFor([&] { return hungUp() || polledOn(on); }, EventuallyMs));
    }
    QVERIFY(QTest::qWaitFor(hungUp, EventuallyMs));
    ::close(fd);
    QCOMPARE(watcher.call("board.state").kind, rpc::Message::Kind::Result);
}

// The counterpart of the clients that never read: this one also has far more answers due than the
// server keeps for a client, but it goes on reading, so it must not be dropped.
void ControlServerTest::pipelinedRequests_areAnsweredInOrderAndAReaderIsNeverDropped()
{
    connectLed();
    const int fd = connectRaw(socketPath());
    QVERIFY(fd >= 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    // At some 1.4 KiB an answer this comes to about 27 MiB in all.
    const int count = 20000;
    QByteArray requests;
    for (int id = 1; id <= count; ++id)
        requests += rpc::requestLine(id, "board.state", {});
    // Writes while it reads, as fast as it can: each answer is some 1.4 KiB,
    // so the unread answers pass the server's limit many times over.
    qsizetype written = 0;
    QByteArray pending;
    int answered = 0;
    bool inOrder = true;
    bool hungUp = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (written < requests.size()) {
                // A non-blocking send may take only a part, so written remembers where the next
                // try goes on, in the middle of a request if need be.
                const ssize_t sent = ::send(fd, requests.constData() + written,
                                            size_t(requests.size() - written), MSG_NOSIGNAL);
                if (sent > 0)
                    written += sent;
            }
            char buffer[65536];
            ssize_t got = 0;
            // Reads until the socket is empty, so that the server finds room again for its next
            // answers.
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
                pending.append(buffer, int(got));
            // Once seen, the close is kept: a later try must not clear it.
            hungUp = hungUp || got == 0;
            int end = 0;
            // Takes out the complete lines only; the beginning of an answer cut by the buffer's
            // end stays in pending until the rest arrives.
            while ((end = pending.indexOf('\n')) >= 0) {
                // Ids were given from 1 upwards, so the first answer must have id 1, the next 2,
                // and so on; one answer missing or out of place makes inOrder false for good.
                inOrder = inOrder && rpc::parseMessageLine(pending.left(end)).id == answered + 1;
                ++answered;
                pending.remove(0, end + 1);
            }
            return answered == count || hungUp;
        },
        4 * EventuallyMs));
    ::close(fd);
    // The wait above also succeeds on a hang-up, so it has to be ruled out here.
    QVERIFY(!hungUp);
    QCOMPARE(answered, count);
    QVERIFY(inOrder);
}

// The expected answers are compared byte for byte, so the order of the members and the spelling of
// numbers count as well.
void ControlServerTest::batch_getsAnArrayOfAnswersAndNoneForNotifications_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QByteArray>("answer");
    const auto row = [](const char* name, const char* batch, const char* answer) {
        QTest::newRow(name) << QByteArray(batch) << QByteArray(answer);
    };
    // Each element that is no object gets an error of its own, with a null id since there is none
    // to repeat.
    row("threeNumbers", "[1,2,3]",
        R"([{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a request is one JSON object"}},)"
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a request is one JSON object"}},)"
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a request is one JSON object"}}])");
    // An empty batch is answered by a single error object, not by an array.
    row("empty", "[]",
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"an empty batch"}})");
    // 9007199254740993 is 2 to the power of 53 plus 1, which a double cannot hold: an id passed
    // through one would come back ending in 992. The 1.50 in the next row likewise must not come
    // back as 1.5.
    row("twoRequests",
        R"([{"jsonrpc":"2.0","id":"a","method":"sequence.state"},
            {"jsonrpc":"2.0","id":9007199254740993,"method":"sequence.stop"}])",
        R"([{"jsonrpc":"2.0","id":"a","result":{"progress":0,"running":false,"sequence":null}},)"
        R"({"jsonrpc":"2.0","id":9007199254740993,"result":{"stopping":false}}])");
    row("requestAndNotification",
        R"([{"jsonrpc":"2.0","method":"sequence.stop"},
            {"jsonrpc":"2.0","id":1.50,"method":"sequence.stop"}])",
        R"([{"jsonrpc":"2.0","id":1.50,"result":{"stopping":false}}])");
    // An empty expected answer means that no line comes at all, not even an empty array.
    row("notificationsOnly",
        R"([{"jsonrpc":"2.0","method":"sequence.stop"},{"jsonrpc":"2.0","method":"sequence.stop"}])",
        "");
}

void ControlServerTest::batch_getsAnArrayOfAnswersAndNoneForNotifications()
{
    QFETCH(QByteArray, batch);
    QFETCH(QByteArray, answer);
    RpcClient client(socketPath());
    client.sendLine(batch.replace('\n', ' ') + '\n');
    // What follows is answered after the batch, so nothing for it shows as this.
    const QByteArray marker = R"({"jsonrpc":"2.0","id":"end","method":"sequence.stop"})";
    client.sendLine(marker + '\n');
    if (!answer.isEmpty())
        QCOMPARE(client.nextLine(), answer);
    // Fails if the batch sent any line beyond the expected one, because that line would be read
    // here in place of the marker's answer.
    QCOMPARE(rpc::parseMessageLine(client.nextLine()).id, QJsonValue("end"));
}

void ControlServerTest::idleClient_isClosedAndASubscriberStays()
{
    // The scene from init() must be gone first: its server holds the same path, and a second one
    // would refuse to listen.
    m_scene.reset();
    m_scene = std::make_unique<ControlScene>(socketPath());
    m_scene->server.setIdleMs(300);
    QVERIFY(m_scene->server.listen());
    RpcClient watcher(socketPath());
    // Subscribed to a kind that does not occur in this test, so it is the subscription itself, not
    // any traffic, that keeps the watcher open.
    watcher.result("events.subscribe", parse(R"({"kinds":["board.lost"]})"));
    RpcClient idle(socketPath());
    idle.result("board.state");
    // Nothing was asked: this is the line the server sends of its own accord before it closes an
    // idle client.
    const rpc::Message closing = idle.nextAnswer();
    QCOMPARE(closing.error.code, int(rpc::ConnectionClosed));
    QCOMPARE(closing.error.reason, QStringLiteral("idle"));
    QVERIFY(idle.waitForDisconnect());
    // The watcher's last request was made before the idle client's, so it has been silent even
    // longer and is still served.
    QCOMPARE(watcher.call("board.state").kind, rpc::Message::Kind::Result);
}

// None of the checks waits: the answer to channel.set itself has to carry the new value, and both
// board.state and the board must agree with it at once. Each value differs from the one before, so
// an answer with the old value is noticed.
void ControlServerTest::channelSet_answersWithWhatTheBoardTookAndStateShowsIt()
{
    connectLed();
    RpcClient client(socketPath());
    for (const double percent : {10.0, 20.5, 30.0, 40.5, 50.0}) {
        const QJsonObject set =
            client.result("channel.set", {{"channel", 2}, {"on", true}, {"intensity", percent}});
        QCOMPARE(set.value("intensity"), QJsonValue(percent));
        QCOMPARE(set.value("on"), QJsonValue(true));
        const QJsonObject state = client.result("board.state");
        QCOMPARE(state.value("channels").toArray().at(1).toObject().value("intensity"),
                 QJsonValue(percent));
        // 20.5 percent must be 205 on the board; rounding keeps a product that falls just short in
        // floating point from being cut to 204.
        QCOMPARE(m_board->state().channels[1].intensityTenths, qRound(percent * 10));
    }
}

// Calls the commands directly rather than over the socket, so that the test decides what the event
// loop has heard at the moment of each command.
void ControlServerTest::channelSet_whileTheWindowIsBehindPolling_answersWithTheNewValue()
{
    connectLed();
    ControlCommands commands(m_scene->objects());
    for (const double percent : {12.5, 37.5, 62.5, 87.5}) {
        // The window busy: the passes polled meanwhile, all of them before
        // the command, still wait to be heard when it is posted.
        QThread::msleep(60);
        // Stays empty until the callback has run, which tells an answer still to come from one
        // that has arrived.
        std::optional<MethodOutcome> answer;
        commands.call("channel.set", {{"channel", 3}, {"intensity", percent}},
                      [&](const MethodOutcome& outcome) { answer = outcome; });
        // The event loop runs only now and delivers the older polled passes first. They still
        // carry the previous intensity and must not be taken for the answer to this command.
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, EventuallyMs));
        QVERIFY(!answer->error);
        QCOMPARE(answer->result.value("intensity"), QJsonValue(percent));
        QCOMPARE(m_board->state().channels[2].intensityTenths, qRound(percent * 10));
    }
}

// Two commands for channel 3, 12.5 and then 62.5 percent, are placed by watching which request the
// board receives, so that the second falls into the very pass the first one is waiting for.
void ControlServerTest::
    channelSet_commandedAgainInThePassItWaitsFor_answersWithTheBoardsLaterValue()
{
    connectLed();
    ControlCommands commands(m_scene->objects());
    // Slow answers, so that each command surely meets the read it is meant to.
    m_board->setAnswerDelayMs(40);
    // Clearing the requests before each wait makes sure that the match is a new request and not
    // one left from an earlier pass.
    m_board->clearRequests();
    QVERIFY(testsupport::eventuallyReceived(*m_board, "@AR05"));
    // Posted in a pass that read channel 3 already: the next pass reads it
    // after the command.
    std::optional<MethodOutcome> first;
    commands.call("channel.set", {{"channel", 3}, {"intensity", 12.5}},
                  [&](const MethodOutcome& outcome) { first = outcome; });
    m_board->clearRequests();
    // The query for the on/off states marks the next pass, so the read of channel 3 awaited after
    // it comes later than the first command.
    QVERIFY(testsupport::eventuallyReceived(*m_board, "@AB"));
    m_board->clearRequests();
    QVERIFY(testsupport::eventuallyReceived(*m_board, "@AR03"));
    // Commanded again right after that pass read it: the pass leaves
    // channel 3 out, and the first answer waits for the one after.
    const MethodOutcome second =
        commands.call("channel.set", {{"channel", 3}, {"intensity", 62.5}, {"wait", false}});
    QVERIFY(!second.error);
    QVERIFY(QTest::qWaitFor([&] { return first.has_value(); }, EventuallyMs));
    // The delay has done its work once the first answer is here; the checks below need no slow
    // board.
    m_board->setAnswerDelayMs(0);
    QVERIFY(!first->error);
    // What the board held after the first command; never what it held
    // before (a test thread held up past that pass sees the first value).
    const double answered = first->result.value("intensity").toDouble();
    // Both values are valid ends, depending on how fast this thread was. Anything else would be a
    // value from before the first command.
    QVERIFY2(answered == 62.5 || answered == 12.5, qPrintable(QString::number(answered)));
    // Whichever value the first answer gave, the board must end on the later command: 62.5
    // percent, 625 in tenths.
    QCOMPARE(m_board->state().channels[2].intensityTenths, 625);
}

// An empty ending sends no command and lets the run go to its end; otherwise ending is the method
// called to cut it short.
void ControlServerTest::sequenceFinished_saysTheEndWithItsReasonAndWhatWasSwitchedOff_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("reason");
    QTest::newRow("runsOut") << ""
                             << "completed";
    QTest::newRow("sequenceStop") << "sequence.stop"
                                  << "stopped";
    QTest::newRow("channelsOff") << "channels.off"
                                 << "all_off";
}

void ControlServerTest::sequenceFinished_saysTheEndWithItsReasonAndWhatWasSwitchedOff()
{
    QFETCH(QString, ending);
    QFETCH(QString, reason);
    connectLed();
    RpcClient client(socketPath());
    // The log is needed as well as the end: its line about the channel opening tells when the run
    // can be cut short.
    client.result("events.subscribe", parse(R"({"kinds":["sequence.finished","sequence.log"]})"));
    // Wrapped in an object under "s", because parse() gives back objects only; the array is then
    // taken out by its key.
    const QJsonValue longRun = parse(R"({"s":[[{"seqName":"long","channel":3,"bUse":true,
        "value":20,"waitTime":0,"runTime":600}]]})")
                                   .value("s");
    const QJsonValue shortRun = parse(R"({"s":[[{"seqName":"short","channel":3,"bUse":true,
        "value":20,"waitTime":0,"runTimeMs":100}]]})")
                                    .value("s");
    client.result("sequence.load", {{"sequences", ending.isEmpty() ? shortRun : longRun}});
    client.result("sequence.start");
    // Waits until channel 3 is open before ending the run. Ended earlier, the run might have
    // nothing to switch off, and the list checked below could be empty.
    if (!ending.isEmpty()) {
        QVERIFY(client.waitForNotification("sequence.log", [](const QJsonObject& params) {
            return params.value("line").toString().contains("Channel:3 open");
        }));
        QCOMPARE(client.call(ending).kind, rpc::Message::Kind::Result);
    }
    QJsonObject end;
    // Takes the first end that comes, whatever it says, and keeps a copy, so that a wrong reason
    // shows in the comparison below and not as a time-out.
    QVERIFY(client.waitForNotification("sequence.finished", [&](const QJsonObject& params) {
        end = params;
        return true;
    }));
    QCOMPARE(end.value("reason").toString(), reason);
    QVERIFY(end.contains("detail"));
    QVERIFY(end.value("switched_off").isArray());
    // The exact list is checked only where the run was cut short with channel 3 known to be open;
    // for a run that ended by itself it need only be an array.
    if (!ending.isEmpty())
        QCOMPARE(end.value("switched_off").toArray(), QJsonArray{3});
    // The event alone is not enough: the board itself must have channel 3 off, and is given time
    // for it.
    QVERIFY(QTest::qWaitFor([&] { return !m_board->state().channels[2].powered; }, EventuallyMs));
}

// Gives the test an application object without a window system, so the sockets and timers have
// their event loop on a machine with no display.
QTEST_GUILESS_MAIN(ControlServerTest)
#include "ControlServerTest.moc"
