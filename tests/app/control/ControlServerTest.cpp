// The control socket against the board simulator, through the real host
// control object, sequencer, core and modules; judged at the board.
#include "ControlConnection.h"
#include "ControlScene.h"
#include "RpcClient.h"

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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int EventuallyMs = RpcClient::EventuallyMs;

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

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
    void refusals_carryTheWindowsReason();
    void badRequest_getsAnErrorAndChangesNothing_data();
    void badRequest_getsAnErrorAndChangesNothing();
    void overlongLine_dropsThatClientOnly_data();
    void overlongLine_dropsThatClientOnly();
    void lineOfExactly64KiB_isRead();
    void clientThatNeverReads_isDroppedAndOthersGoOn();
    void fiftyClients_areAllServedAndTooManyAreTurnedAway();

private:
    QJsonObject connectLed();
    QString socketPath() const { return m_simulators.runtimeFolder() + "/lucivo/control.sock"; }

    testsupport::PrivateSimulators m_simulators;
    boardsim::BoardSimulator* m_board = nullptr;
    std::unique_ptr<ControlScene> m_scene;
};

void ControlServerTest::initTestCase()
{
    QVERIFY(m_simulators.isValid());
}

void ControlServerTest::init()
{
    boardsim::SimulatorOptions options;
    options.baudRate = 0;
    m_board = &m_simulators.start(options);
    m_scene = std::make_unique<ControlScene>(socketPath());
    QVERIFY(m_scene->server.listen());
}

void ControlServerTest::cleanup()
{
    m_scene.reset();
    m_simulators.stopAll();
    m_board = nullptr;
}

QJsonObject ControlServerTest::connectLed()
{
    RpcClient client(socketPath());
    return client.result("board.connect", {{"port", "led-sim"}, {"board", "led"}});
}

void ControlServerTest::socket_isPrivateToTheUserAndASecondServerStandsBack()
{
    struct stat socketInfo {};
    QCOMPARE(stat(socketPath().toUtf8().constData(), &socketInfo), 0);
    QVERIFY(S_ISSOCK(socketInfo.st_mode));
    QCOMPARE(socketInfo.st_mode & 0777, 0600u);
    struct stat folderInfo {};
    QCOMPARE(stat(QFileInfo(socketPath()).absolutePath().toUtf8().constData(), &folderInfo), 0);
    QCOMPARE(folderInfo.st_mode & 0777, 0700u);

    // A second program finds the first one serving and leaves it be.
    ControlServer second(m_scene->objects(), socketPath());
    QVERIFY(!second.listen());
    RpcClient client(socketPath());
    QVERIFY(client.result("board.state").contains("connected"));
}

void ControlServerTest::anotherUser_isRefusedByThePeerCheck()
{
    if (geteuid() != 0)
        QSKIP("connecting as another user needs root");
    // Opened up on purpose, so that only the peer check stands in the way.
    const QByteArray socketFile = socketPath().toUtf8();
    const QByteArray folder = QFileInfo(socketPath()).absolutePath().toUtf8();
    const QByteArray runtimeFolder = m_simulators.runtimeFolder().toUtf8();
    QCOMPARE(chmod(runtimeFolder.constData(), 0711), 0);
    QCOMPARE(chmod(folder.constData(), 0711), 0);
    QCOMPARE(chmod(socketFile.constData(), 0666), 0);
    const QByteArray request = rpc::requestLine(1, "board.state", {});
    const pid_t child = fork();
    if (child == 0) {
        // Only plain system calls between fork and _exit.
        const uid_t nobody = 65534;
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(3);
        alarm(60);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, socketFile.constData(), sizeof address.sun_path);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(4);
        if (::write(fd, request.constData(), size_t(request.size())) != request.size())
            _exit(5);
        char answer[4096] = {};
        std::size_t length = 0;
        ssize_t got = 0;
        // The first line: the refusal, or the answer a foreign user must not get.
        while (length < sizeof answer - 1 && !memchr(answer, '\n', length)
               && (got = ::read(fd, answer + length, sizeof answer - 1 - length)) > 0)
            length += std::size_t(got);
        const bool refused = strstr(answer, "serves only its own user") != nullptr
            && strstr(answer, "\"result\"") == nullptr;
        _exit(refused ? 0 : 1);
    }
    QVERIFY(child > 0);
    int status = -1;
    QVERIFY(
        QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, EventuallyMs));
    chmod(runtimeFolder.constData(), 0700);
    chmod(folder.constData(), 0700);
    chmod(socketFile.constData(), 0600);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void ControlServerTest::connectAndState_giveTheBoardAsPolled()
{
    boardsim::BoardState state(8);
    state.channels[2].powered = true;
    state.channels[2].intensityTenths = 255;
    m_board->setState(state);

    RpcClient client(socketPath());
    const QJsonArray ports = client.result("ports.list").value("ports").toArray();
    const QJsonObject simPort{{"path", QString::fromStdString(m_board->linkPath())},
                              {"name", "led-sim"},
                              {"kind", "virtual"}};
    QVERIFY(ports.contains(simPort));

    const QJsonObject connected =
        client.result("board.connect", {{"port", simPort.value("path")}, {"board", "led"}});
    QCOMPARE(connected.value("connected"), QJsonValue(true));
    QCOMPARE(connected.value("board"), QJsonValue("led"));
    QCOMPARE(connected.value("channels").toArray().size(), 8);

    QJsonObject third;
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
    QCOMPARE(client.result("board.state").value("channels").toArray().size(), 0);
}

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
            const boardsim::BoardState state = m_board->state();
            return state.channels[1].powered && state.channels[1].intensityTenths == 425
                && state.channels[4].powered && state.channels[4].outputEnabled
                && state.channels[4].period == 20 && state.channels[4].duty == 300;
        },
        EventuallyMs));

    QCOMPARE(client.result("channels.off").value("channels"), QJsonValue(8));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const boardsim::BoardState state = m_board->state();
            return !state.channels[1].powered && !state.channels[4].powered;
        },
        EventuallyMs));
}

void ControlServerTest::events_reportChangesAndALostAndRestoredBoard()
{
    connectLed();
    RpcClient watcher(socketPath());
    QCOMPARE(watcher.result("events.subscribe").value("kinds").toArray().size(), 5);
    RpcClient client(socketPath());
    client.result("channel.set", parse(R"({"channel":3,"on":true})"));
    QVERIFY(watcher.waitForNotification("channel.changed", [](const QJsonObject& channel) {
        return channel.value("channel") == 3 && channel.value("on") == true;
    }));

    m_board->hangUp();
    QVERIFY(watcher.waitForNotification("board.lost", [&](const QJsonObject& params) {
        return params.value("port").toString().endsWith("led-sim");
    }));
    QCOMPARE(client.result("board.state").value("connected"), QJsonValue(false));
    m_board->comeBack();
    QVERIFY(watcher.waitForNotification("board.restored", [](const QJsonObject&) { return true; }));

    // Only the kinds asked for come.
    RpcClient narrow(socketPath());
    narrow.result("events.subscribe", parse(R"({"kinds":["board.lost"]})"));
    client.result("channel.set", parse(R"({"channel":3,"on":false})"));
    m_board->hangUp();
    QVERIFY(narrow.waitForNotification("board.lost", [](const QJsonObject&) { return true; }));
    QCOMPARE(narrow.notificationsSeen(), QStringList{"board.lost"});
}

void ControlServerTest::sequence_loadsRunsReportsAndEnds()
{
    connectLed();
    QTemporaryDir folder;
    const QString path = folder.filePath("run.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([[{"seqName":"expose","channel":1,"bUse":true,"value":30,"waitTime":0,
                     "runTime":1},
                    {"seqName":"expose","channel":2,"bUse":false,"value":0,"waitTime":0,
                     "runTime":0}]])");
    file.close();

    RpcClient client(socketPath());
    client.result("events.subscribe", parse(R"({"kinds":["sequence.progress","sequence.log"]})"));
    QCOMPARE(client.result("sequence.load", {{"path", path}}).value("sequences"), QJsonValue(1));
    QCOMPARE(m_scene->runList.rowCount(), 1);
    QCOMPARE(m_scene->runList.data(m_scene->runList.index(0), SequenceRunModel::SeqRole),
             QVariant("expose"));
    m_board->clearRequests();
    QCOMPARE(client.result("sequence.start").value("running"), QJsonValue(true));
    QCOMPARE(client.result("sequence.state").value("sequence"), QJsonValue("expose"));
    QCOMPARE(client.call("sequence.start").error.code, int(rpc::Refused));
    QVERIFY(client.waitForNotification("sequence.log", [](const QJsonObject& params) {
        return params.value("line").toString().contains("Channel:1 open");
    }));
    QVERIFY(client.waitForNotification("sequence.progress", [](const QJsonObject& state) {
        return state.value("running") == false && state.value("progress") == 100;
    }));
    QVERIFY(!m_board->state().channels[0].powered);
    QCOMPARE(m_board->state().channels[0].intensityTenths, 300);
    QCOMPARE(client.result("sequence.stop").value("stopping"), QJsonValue(false));
}

void ControlServerTest::refusals_carryTheWindowsReason()
{
    RpcClient client(socketPath());
    const rpc::Message noBoard = client.call("channel.set", parse(R"({"channel":1,"on":true})"));
    QCOMPARE(noBoard.error.code, int(rpc::Refused));
    QCOMPARE(noBoard.error.message, QStringLiteral("未连接板卡"));
    const rpc::Message badPort =
        client.call("board.connect", {{"port", "/nonexistent/port"}, {"board", "laser"}});
    QCOMPARE(badPort.error.code, int(rpc::Refused));
    QVERIFY(!badPort.error.message.isEmpty());
    // The window's board choice is as it was.
    QCOMPARE(client.result("board.state").value("board"), QJsonValue("led"));

    connectLed();
    QCOMPARE(client.call("board.connect", {{"port", "led-sim"}, {"board", "led"}}).error.code,
             int(rpc::Refused));
    m_scene->host.stopPolling();
    const rpc::Message duringRun = client.call("board.disconnect");
    QCOMPARE(duringRun.error.code, int(rpc::Refused));
    QCOMPARE(duringRun.error.message, QStringLiteral("序列正在运行，请先停止序列"));
    m_scene->host.startPolling();
    QCOMPARE(client.result("board.disconnect").value("connected"), QJsonValue(false));
}

void ControlServerTest::badRequest_getsAnErrorAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("code");
    const auto row = [](const char* name, const char* line, int code) {
        QTest::newRow(name) << QByteArray(line) << code;
    };
    row("malformedJson", R"({"jsonrpc":"2.0","id":1,"method":)", rpc::ParseError);
    row("notAnObject", R"([1,2])", rpc::InvalidRequest);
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
    row("halfGoodHalfBad",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set",
            "params":{"channel":1,"intensity":50,"on":"yes"}})",
        rpc::InvalidParams);
    row("channelBeyondTheBoard",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set","params":{"channel":9,"on":true}})",
        rpc::InvalidParams);
    row("shutterOnLed",
        R"({"jsonrpc":"2.0","id":1,"method":"channel.set",
            "params":{"channel":1,"intensity":60,"shutter":true}})",
        rpc::InvalidParams);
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

void ControlServerTest::badRequest_getsAnErrorAndChangesNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(int, code);
    connectLed();
    RpcClient client(socketPath());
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

    client.sendLine(line.replace('\n', ' ') + '\n');
    const rpc::Message answer = client.nextAnswer();
    QCOMPARE(answer.kind, rpc::Message::Kind::Error);
    QCOMPARE(answer.error.code, code);
    // A command posted now goes out after anything the bad line might have posted.
    client.result("channel.set", parse(R"({"channel":8,"on":true})"));
    QVERIFY(QTest::qWaitFor([&] { return m_board->state().channels[7].powered; }, EventuallyMs));
    boardsim::BoardState after = m_board->state();
    after.channels[7].powered = false;
    QVERIFY(samePowerAndIntensity(before, after));
}

void ControlServerTest::overlongLine_dropsThatClientOnly_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("noEnd") << QByteArray(70 * 1024, 'x');
    const QByteArray padded = R"({"jsonrpc":"2.0","id":1,"method":"board.state","params":{"x":")"
        + QByteArray(70 * 1024, 'x') + R"("}})" + '\n';
    QTest::newRow("wellFormedWithEnd") << padded;
    QTest::newRow("justOver") << QByteArray(ControlConnection::MaxLineBytes + 1, ' ') + '\n';
}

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
    client.sendLine(request + QByteArray(ControlConnection::MaxLineBytes - request.size(), ' ')
                    + '\n');
    QCOMPARE(client.nextAnswer().kind, rpc::Message::Kind::Result);
}

void ControlServerTest::clientThatNeverReads_isDroppedAndOthersGoOn()
{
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
    QByteArray requests;
    for (int i = 0; i < 200; ++i)
        requests += request;
    bool dropped = false;
    for (int round = 0; round < 2000 && !dropped; ++round) {
        dropped =
            ::send(fd, requests.constData(), requests.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN;
        QTest::qWait(1);
    }
    // Once dropped, what is left to read ends; until then reading finds more.
    QVERIFY(QTest::qWaitFor(
        [&] {
            char buffer[65536];
            ssize_t got = 0;
            while ((got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {}
            return got == 0 || (got < 0 && errno != EAGAIN);
        },
        EventuallyMs));
    ::close(fd);

    RpcClient bystander(socketPath());
    QVERIFY(bystander.result("board.state").contains("connected"));
}

void ControlServerTest::fiftyClients_areAllServedAndTooManyAreTurnedAway()
{
    std::vector<std::unique_ptr<RpcClient>> clients;
    for (int i = 0; i < 50; ++i) {
        clients.push_back(std::make_unique<RpcClient>(socketPath()));
        clients.back()->sendLine(rpc::requestLine(i, "board.state", {}));
    }
    for (auto& client : clients)
        QCOMPARE(client->nextAnswer().kind, rpc::Message::Kind::Result);

    while (int(clients.size()) < ControlServer::MaxClients)
        clients.push_back(std::make_unique<RpcClient>(socketPath()));
    RpcClient oneTooMany(socketPath());
    const rpc::Message refusal = oneTooMany.nextAnswer();
    QCOMPARE(refusal.error.code, int(rpc::Refused));
    QCOMPARE(refusal.error.message, QStringLiteral("refused: too many clients"));
    QVERIFY(oneTooMany.waitForDisconnect());
    QCOMPARE(clients.front()->call("board.state").kind, rpc::Message::Kind::Result);
}

QTEST_GUILESS_MAIN(ControlServerTest)
#include "ControlServerTest.moc"
