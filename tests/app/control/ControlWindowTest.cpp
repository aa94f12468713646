// The control socket of the real window: what a script does through it the
// window shows, and what the operator clicks the script hears.
#include "ControlObjectSet.h"
#include "Eventually.h"
#include "MainWindowFixture.h"
#include "RpcClient.h"
#include "SceneControl.h"
#include "SceneItems.h"

#include <QDir>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using testsupport::EventuallyMs;

// Runs the real window, a board simulator and the control socket together, and checks each action
// from the side opposite to the one that made it. Script calls are judged by the properties of the
// window's items and by the frames the simulator received; clicks are judged by the simulator and
// by what the script's client is told. Window, simulator and server are set up once and shared by
// the cases, so a case that connects the board also disconnects it before it ends.
class ControlWindowTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void scriptConnectAndCommands_showInTheWindow();
    void operatorClick_reachesASubscribedScript();
    void sequenceLoadedByAScript_isListedForTheOperator();

private:
    QString socketPath() const;

    // Borrowed: points at the simulator that simulators().start() returned by reference, so it is
    // not deleted here.
    boardsim::BoardSimulator* m_board = nullptr;
    std::unique_ptr<ControlServer> m_server;
};

void ControlWindowTest::initTestCase()
{
    QVERIFY(isValid());
    boardsim::SimulatorOptions options;
    options.board = boardsim::BoardKind::Laser;
    // The window checks rest on this count: with 4 channels, channeItem4 must be enabled and rect5
    // hidden.
    options.channelCount = 4;
    options.baudRate = 0;
    m_board = &simulators().start(options);
    QVERIFY(open());
    // As the program's start-up does it.
    m_server = serveControlSocket(objects().objects());
    // A null server must stop the run here, because socketPath() dereferences it in every case.
    QVERIFY(m_server);
}

// The socket goes before the objects it serves.
void ControlWindowTest::cleanupTestCase()
{
    m_server.reset();
    close();
}

QString ControlWindowTest::socketPath() const
{
    return m_server->socketPath();
}

void ControlWindowTest::scriptConnectAndCommands_showInTheWindow()
{
    RpcClient script(socketPath());
    // The script names the port "laser-sim", while the window is expected to show the simulator's
    // full link path.
    QCOMPARE(script.call("board.connect", {{"port", "laser-sim"}, {"board", "laser"}}).kind,
             rpc::Message::Kind::Result);
    // The window shows the connection, the board kind and the port.
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("断开"));
    QCOMPARE(item("lightModeCbx")->property("currentIndex").toInt(), 1);
    QCOMPARE(item("serialComboBox")->property("currentText").toString(),
             QString::fromStdString(m_board->linkPath()));
    // The port choice is locked while connected and must open again after the disconnect below.
    QVERIFY(!item("serialComboBox")->property("enabled").toBool());
    QVERIFY(item("channeItem4")->property("buttonEnable").toBool());
    QVERIFY(!item("rect5")->isVisible());

    QCOMPARE(script.call("channel.set", {{"channel", 2}, {"on", true}, {"intensity", 35}}).kind,
             rpc::Message::Kind::Result);
    // The frame carries the channel as two digits: 02 here for channel 2, 03 in the click case.
    QVERIFY(testsupport::eventuallyReceived(*m_board, "@AE02T"));
    QQuickItem* panel = item("channeItem2");
    // The button names the next action, so a channel that is on reads "关" (off). Polled, since the
    // panel may follow later than the reply.
    QTRY_COMPARE_WITH_TIMEOUT(findSceneItem(panel, "switchControl")->property("text").toString(),
                              QStringLiteral("关"), EventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(findSceneItem(panel, "intensityText")->property("text").toString(),
                              QStringLiteral("35.0"), EventuallyMs);
    saveScreenshot(QStringLiteral("script-connected-laser"));

    QCOMPARE(script.call("board.disconnect").kind, rpc::Message::Kind::Result);
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));
    QVERIFY(item("serialComboBox")->property("enabled").toBool());
    QVERIFY(!item("channeItem2")->property("buttonEnable").toBool());
}

void ControlWindowTest::operatorClick_reachesASubscribedScript()
{
    RpcClient script(socketPath());
    QCOMPARE(script.call("board.connect", {{"port", "laser-sim"}, {"board", "laser"}}).kind,
             rpc::Message::Kind::Result);
    // Subscribed before the click, so that the change it causes falls within the subscription.
    script.result("events.subscribe", {{"kinds", QJsonArray{"channel.changed"}}});
    click(findSceneItem(item("channeItem3"), "switchControl"));
    QVERIFY(testsupport::eventuallyReceived(*m_board, "@AE03T"));
    // Only a change of channel 3 to on is accepted; another channel's event does not count.
    QVERIFY(script.waitForNotification("channel.changed", [](const QJsonObject& channel) {
        return channel.value("channel") == 3 && channel.value("on") == true;
    }));
    click(item("serialControl"));
    // Each retry sends a fresh board.state request, so the script sees the disconnect whenever it
    // takes effect.
    QTRY_COMPARE_WITH_TIMEOUT(script.result("board.state").value("connected"), QJsonValue(false),
                              EventuallyMs);
}

void ControlWindowTest::sequenceLoadedByAScript_isListedForTheOperator()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("frames.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two inner arrays of one step each make two sequences, hence the 2 expected from both the
    // reply and runList.
    file.write(R"([[{"seqName":"frame-a","channel":1,"bUse":true,"value":10,"waitTime":0,
                     "runTime":1}],
                   [{"seqName":"frame-b","channel":1,"bUse":true,"value":20,"waitTime":0,
                     "runTime":1}]])");
    // Closing flushes the buffered text to disk, which must happen before the load opens the file
    // by its path.
    file.close();
    RpcClient script(socketPath());
    QCOMPARE(script.result("sequence.load", {{"path", path}}).value("sequences"), QJsonValue(2));
    // The run list shows the loaded sequences, as after the operator's import.
    QTRY_COMPARE_WITH_TIMEOUT(item("runList")->property("count").toInt(), 2, EventuallyMs);
    saveScreenshot(QStringLiteral("script-loaded-sequences"));
}

QTEST_MAIN(ControlWindowTest)
#include "ControlWindowTest.moc"
