// The real main.qml from the resource bundle in a real window, driven by
// mouse clicks against board simulators that the port scan lists.
#include "Eventually.h"
#include "MainWindowFixture.h"
#include "SceneItems.h"

#include "ChannelStateModel.h"
#include "ControlObjectSet.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <string>

// Lets a Fault travel through a test data column and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(boardsim::Fault)

namespace {

using testsupport::EventuallyMs;
// One LED board for each count from 1 to 8, so that every grid layout has a board to connect to.
const int LedChannelCounts[] = {1, 2, 3, 4, 5, 6, 7, 8};
const int LaserChannelCount = 4;

// Serves both as the key in m_boards and as the simulator's port name: four channels give "led-4".
QString ledPort(int channelCount)
{
    return QStringLiteral("led-%1").arg(channelCount);
}

QString laserPort()
{
    return QStringLiteral("laser-%1").arg(LaserChannelCount);
}

// A laser board that goes silent at the type query, and one LED board more
// than the window has panels for.
const QString TypelessLaserPort = QStringLiteral("laser-typeless");
const QString NineChannelPort = QStringLiteral("led-9");

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Puts a board's request log on one line for a failure message; each entry is followed by a space.
std::string joined(const std::vector<std::string>& lines)
{
    return std::accumulate(
        lines.begin(), lines.end(), std::string(),
        [](std::string all, const std::string& line) { return all + line + " "; });
}

bool anyStartsWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    // rfind with position 0 can only match at the very start, so this tests a prefix without
    // searching the rest of the line.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

} // namespace

// The cases share one window and one set of simulators, made in initTestCase and put back by
// cleanup after each case and each data row, so a case may leave a board connected, unplugged or
// running. Expected texts are the Chinese source texts, since the window is opened without
// choosing another language. Most cases act on a simulator or the window and then wait for the
// other side to follow. A check without a wait claims that the effect is already there when the
// preceding call returns.
class MainWindowTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void mainDocument_showsTheShellsControlObjectsAndMakesNone();
    void closingDuringRun_endsTheRunAndSwitchesEveryChannelOff();
    void beforeConnect_eightDisabledPanelsInQuarterCells();
    void connect_laysOutGridForChannelCount_data();
    void connect_laysOutGridForChannelCount();
    void resizeWithEightChannels_keepsCellsAtQuarterHeight();
    void connectThenDisconnect_swapsButtonBoxesPanelsAndControlMode();
    void boardPulledAndBack_windowFollowsTheConnection();
    void boardPulledDuringARun_isShownAndTheReplugSwitchesTheRunsChannelsOff();
    void refusedSwitchDuringARun_isSaidUntilTheNextRun();
    void failedConnect_saysWhyUntilAConnectSucceeds();
    void refusedBoard_failsTheConnectAndIsNeverReconnected_data();
    void refusedBoard_failsTheConnectAndIsNeverReconnected();
    void connectWhileReconnecting_endsTheReconnection();
    void disconnectDuringRun_isRefusedAndSaysWhy();
    void connectAfterLostBoard_sendsControlModeAgain();
    void switchClick_reachesBoardAndBoardStateComesBack();
    void boardKind_showsItsOwnRows_data();
    void boardKind_showsItsOwnRows();
    void periodAndDuty_showOnAndOffTimes_data();
    void periodAndDuty_showOnAndOffTimes();
    void dutySwitchOn_disablesPanelSwitchUntilOff();
    void switchClick_showsTheBoardsStateNotTheClick();
    void switchClickDuringRun_reachesTheBoardAndShowsItsState();
    void stateLamps_showWhatTheBoardReports();
    void minimumSize_everyTextFitsWithEightChannels();
    void allOff_switchesEveryChannelOffAlsoDuringARun_data();
    void allOff_switchesEveryChannelOffAlsoDuringARun();
    void disconnect_switchesAllOffFirstUnlessTheSettingIsOff_data();
    void disconnect_switchesAllOffFirstUnlessTheSettingIsOff();
    void typedEntry_reachesTheBoardOrIsRefused_data();
    void typedEntry_reachesTheBoardOrIsRefused();
    void intensity_boxSliderAndTextFollowTheBoardAndStepFromIt();
    void boardChange_reachesItsChannelsRowAndPanelOnly_data();
    void boardChange_reachesItsChannelsRowAndPanelOnly();

private:
    // The grid cell whose size and visibility the layout checks measure; panel gives the channel's
    // controls instead.
    QQuickItem* cell(int channel) const;
    // Throws for a port name that initTestCase didn't start, so a mistyped name can't create an
    // empty entry as operator[] would.
    boardsim::BoardSimulator& board(const QString& port);
    // A failed check inside leaves only this helper; the test is marked failed, but the caller
    // carries on.
    void verifyLayout(int shownCells, int columns, int rows);
    // Returns without waiting for the board, so callers wait for a request or a lit channel before
    // they rely on the run.
    void startLongRun(const std::vector<int>& channels);
    QColor lampColor(int channel, const char* lamp) const;
    // Clicks into a panel's box, replaces its text by typing and presses Enter.
    void typeInto(QQuickItem* box, const QString& text);

    // Borrowed pointers by port name; the fixture's simulators own the boards.
    std::map<QString, boardsim::BoardSimulator*> m_boards;
};

void MainWindowTest::initTestCase()
{
    // The port scan lists only this test's simulators besides real ports.
    QVERIFY(isValid());
    // All boards are started before open, which waits until the port box lists each one.
    for (int count : LedChannelCounts)
        m_boards[ledPort(count)] =
            &simulators().start(boardsim::BoardKind::Led, count, ledPort(count).toStdString());
    m_boards[laserPort()] = &simulators().start(boardsim::BoardKind::Laser, LaserChannelCount,
                                                laserPort().toStdString());
    m_boards[NineChannelPort] =
        &simulators().start(boardsim::BoardKind::Led, 9, NineChannelPort.toStdString());
    boardsim::SimulatorOptions typeless;
    typeless.board = boardsim::BoardKind::Laser;
    typeless.channelCount = LaserChannelCount;
    typeless.portName = TypelessLaserPort.toStdString();
    // The board answers as usual until the type query arrives, and goes silent from then on. The
    // lookup runs when a request comes, so the map entry has to exist by then: at throws for an
    // unknown key.
    typeless.onRequest = [this](const boardsim::LoggedRequest& request) {
        if (request.line == "@AV")
            m_boards.at(TypelessLaserPort)->setFault(boardsim::Fault::Silent);
    };
    m_boards[TypelessLaserPort] = &simulators().start(typeless);
    QVERIFY(open());
}

void MainWindowTest::cleanupTestCase()
{
    close();
}

// Every test meets boards as they were made: plugged in, all channels off.
void MainWindowTest::cleanup()
{
    reset();
}

QQuickItem* MainWindowTest::cell(int channel) const
{
    return item(QStringLiteral("rect%1").arg(channel).toLatin1().constData());
}

boardsim::BoardSimulator& MainWindowTest::board(const QString& port)
{
    return *m_boards.at(port);
}

void MainWindowTest::verifyLayout(int shownCells, int columns, int rows)
{
    QQuickItem* grid = item("channelGrid");
    // The gaps of 10 between cells are shared out among them. A grid 1000 wide with 2 columns
    // gives 500 - 5 = 495 per cell, and 495 + 10 + 495 fills it again. With 4 rows each cell gives
    // up 7.5. With a single column or row nothing is taken off.
    const qreal width = grid->width() / columns - 10.0 * (columns - 1) / columns;
    const qreal height = grid->height() / rows - 10.0 * (rows - 1) / rows;
    for (int channel = 1; channel <= 8; ++channel) {
        QQuickItem* shown = cell(channel);
        QCOMPARE(shown->isVisible(), channel <= shownCells);
        // Cells beyond the channel count only have to be hidden; their size is left unchecked.
        if (channel > shownCells)
            continue;
        // Half a pixel of tolerance covers rounding in the layout.
        QVERIFY2(qAbs(shown->width() - width) < 0.5, qPrintable(QString::number(shown->width())));
        QVERIFY2(qAbs(shown->height() - height) < 0.5,
                 qPrintable(QString::number(shown->height())));
    }
}

void MainWindowTest::mainDocument_showsTheShellsControlObjectsAndMakesNone()
{
    // A second set of objects and a second window beside the fixture's. The objects are declared
    // before the engine, so that they outlive the scene even when a check returns early.
    ControlObjectSet objects;
    auto engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow* window = showMainWindow(*engine, objects);
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Lucivo"));
    QCOMPARE(window->size(), QSize(1660, 900));
    QCOMPARE(window->color(), QColor("#262626"));
    // Searches the window's whole object tree: the QML document must not create control objects of
    // its own, or the window would show others than those the program drives.
    QVERIFY(window->findChildren<HostControl*>().isEmpty());
    QVERIFY(window->findChildren<SequenceRunModel*>().isEmpty());
    QVERIFY(window->findChildren<LoggerMode*>().isEmpty());
    QVERIFY(window->findChildren<sequenceThread*>().isEmpty());
    const QQmlContext& context = *engine->rootContext();
    // Compares addresses: the names the QML uses must lead to exactly the objects passed in.
    QCOMPARE(context.contextProperty("hostCtrler").value<QObject*>(), &objects.host);
    QCOMPARE(context.contextProperty("seqThread").value<QObject*>(), &objects.sequencer);
    QCOMPARE(context.contextProperty("sequenceRunModel").value<QObject*>(), &objects.runList);
    QCOMPARE(context.contextProperty("loggerMode").value<QObject*>(), &objects.runLog);
    // A QPointer turns null when its object is destroyed. It is still set after the engine has
    // gone, which shows that the engine took no ownership.
    QPointer<HostControl> hostControl = &objects.host;
    engine.reset();
    QVERIFY(!hostControl.isNull());
}

void MainWindowTest::closingDuringRun_endsTheRunAndSwitchesEveryChannelOff()
{
    // Held by pointer so that the case can destroy the engine and then the objects itself, and
    // look at the board afterwards.
    auto objects = std::make_unique<ControlObjectSet>();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow* window = showMainWindow(*engine, *objects);
    QVERIFY(window);
    HostControl* host = &objects->host;
    sequenceThread* sequencer = &objects->sequencer;
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(host->usartConnect(QString::fromStdString(led.linkPath())));
    // Lit by the operator, not by the run, whose stop switches off its own.
    boardsim::BoardState lit(8);
    // Index 4 is channel 5. The run below uses channels 1 and 2, so stopping the run alone would
    // leave this one lit; only the switching off of all channels reaches it.
    lit.channels[4].powered = true;
    led.setState(lit);
    sequencer->addChannelSeq(QStringLiteral("long"), 1, true, 20.0f, 60, 0);
    sequencer->addChannelSeq(QStringLiteral("long"), 2, true, 30.0f, 60, 0);
    sequencer->addSeq();
    QSignalSpy running(sequencer, &sequenceThread::sigSetRunningState);
    sequencer->sequenceStart();
    // Both of the run's channels have to be lit first, so that the window closes in the middle of
    // a run.
    QTRY_VERIFY_WITH_TIMEOUT(led.state().channels[0].powered && led.state().channels[1].powered,
                             EventuallyMs);
    QVERIFY(!running.isEmpty() && running.last().first().toBool());

    window->close();
    // Read straight after close with no wait: the run has to have ended by the time close returns.
    QVERIFY(!running.last().first().toBool());
    // As the program ends: the scene, then the objects it showed.
    engine.reset();
    // The raw pointers host and sequencer dangle from here on; only the simulator is asked below.
    objects.reset();
    // The setting is on by default: nothing stays lit after the window.
    const auto channels = led.state().channels;
    for (const auto& channel : channels)
        QVERIFY(!channel.powered);
}

void MainWindowTest::beforeConnect_eightDisabledPanelsInQuarterCells()
{
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));
    // Without a board the grid is laid out as for eight channels, so no cell is hidden.
    verifyLayout(8, 2, 4);
    for (int channel = 1; channel <= 8; ++channel)
        QVERIFY(!panel(channel)->property("buttonEnable").toBool());
    saveScreenshot(QStringLiteral("not-connected"));
}

void MainWindowTest::connect_laysOutGridForChannelCount_data()
{
    // Qt Test calls this before the test of the same name and runs that test once per row, with
    // cleanup in between, so each row connects afresh.
    QTest::addColumn<int>("channelCount");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // One channel gets one column, the others two, and the rows are half the channel count rounded
    // up: 5 channels need 3 rows and leave one place empty, 7 need 4.
    QTest::newRow("1 channel: whole grid") << 1 << 1 << 1;
    QTest::newRow("2 channels: two halves") << 2 << 2 << 1;
    QTest::newRow("3 channels: quarters") << 3 << 2 << 2;
    QTest::newRow("4 channels: quarters") << 4 << 2 << 2;
    QTest::newRow("5 channels: three rows") << 5 << 2 << 3;
    QTest::newRow("6 channels: sixths") << 6 << 2 << 3;
    QTest::newRow("7 channels: four rows") << 7 << 2 << 4;
    QTest::newRow("8 channels: eighths") << 8 << 2 << 4;
}

void MainWindowTest::connect_laysOutGridForChannelCount()
{
    QFETCH(int, channelCount);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QVERIFY(connectTo(board(ledPort(channelCount))));
    QCOMPARE(window()->property("channelCount").toInt(), channelCount);
    verifyLayout(channelCount, columns, rows);
    // Only the board's own channels are checked; the panels beyond the count sit in hidden cells.
    for (int channel = 1; channel <= channelCount; ++channel)
        QVERIFY(panel(channel)->property("buttonEnable").toBool());
}

void MainWindowTest::resizeWithEightChannels_keepsCellsAtQuarterHeight()
{
    QVERIFY(connectTo(board(ledPort(8))));
    window()->resize(1200, 700);
    // The new size reaches the scene through the event loop. Measuring before that would compare
    // cells of the old layout.
    QTRY_COMPARE_WITH_TIMEOUT(window()->contentItem()->height(), 700.0, EventuallyMs);
    verifyLayout(8, 2, 4);
}

void MainWindowTest::connectThenDisconnect_swapsButtonBoxesPanelsAndControlMode()
{
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(connectTo(board(ledPort(8))));
    QVERIFY(!item("serialComboBox")->isEnabled());
    QVERIFY(!item("lightModeCbx")->isEnabled());
    QCOMPARE(item("controlModeCbx")->property("currentText").toString(),
             QStringLiteral("串口控制光强"));
    // The negative check below only means something once the connect's own requests have come in,
    // so it waits for the control mode request first.
    QTRY_VERIFY_WITH_TIMEOUT(contains(led.requests().lines(), "@AM1"), EventuallyMs);
    // The panels' starting values are no settings of the board's.
    for (const char* setting : {"@AW", "@AD", "@AP", "@AI"})
        QVERIFY2(!anyStartsWith(led.requests().lines(), setting), setting);
    QVERIFY(panel(8)->property("buttonEnable").toBool());
    // The sequence area has its own copies of the channel count and the connection state, so both
    // are checked apart from the window's.
    QQuickItem* sequenceArea = item("sequenceCtrlItem");
    QCOMPARE(sequenceArea->property("chanelCount").toInt(), 8);
    QVERIFY(sequenceArea->property("bConnected").toBool());
    saveScreenshot(QStringLiteral("connected-led"));

    QVERIFY(disconnectBoard());
    QVERIFY(item("serialComboBox")->isEnabled());
    QVERIFY(item("lightModeCbx")->isEnabled());
    QCOMPARE(item("controlModeCbx")->property("currentText").toString(),
             QStringLiteral("旋钮控制光强"));
    // Needs no wait: the request has to be in the board's log before the button offers to connect
    // again.
    QVERIFY(contains(led.requests().lines(), "@AM0"));
    QVERIFY(!sequenceArea->property("bConnected").toBool());
    for (int channel = 1; channel <= 8; ++channel)
        QVERIFY(!panel(channel)->property("buttonEnable").toBool());
}

void MainWindowTest::boardPulledAndBack_windowFollowsTheConnection()
{
    boardsim::BoardSimulator& led = board(ledPort(4));
    QVERIFY(connectTo(board(ledPort(4))));
    QQuickItem* button = item("serialControl");
    QQuickItem* portBox = item("serialComboBox");
    // Remembered before the loss, to tell below that the box has returned to the reconnected port
    // and not merely to a valid one.
    const int portIndex = portBox->property("currentIndex").toInt();

    // Nothing is clicked from here until the board is back; the window has to notice both the loss
    // and the return by itself.
    led.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(button->property("text").toString(), QStringLiteral("连接"),
                              EventuallyMs);
    QVERIFY(portBox->isEnabled());
    QVERIFY(!panel(1)->property("buttonEnable").toBool());
    QCOMPARE(item("connectionMessage")->property("text").toString(),
             QStringLiteral("与板卡的连接已断开，正在重新连接…"));
    saveScreenshot(QStringLiteral("board-lost"));

    // Another port chosen meanwhile: the reconnection shows its own again.
    const QString otherPort = QString::fromStdString(board(ledPort(8)).linkPath());
    portBox->setProperty("currentIndex", comboIndexOf(portBox, otherPort));
    led.comeBack();
    QTRY_COMPARE_WITH_TIMEOUT(button->property("text").toString(), QStringLiteral("断开"),
                              EventuallyMs);
    QCOMPARE(portBox->property("currentIndex").toInt(), portIndex);
    QVERIFY(!portBox->isEnabled());
    for (int channel = 1; channel <= 4; ++channel)
        QVERIFY(panel(channel)->property("buttonEnable").toBool());
    QCOMPARE(item("connectionMessage")->property("text").toString(), QString());
}

void MainWindowTest::boardPulledDuringARun_isShownAndTheReplugSwitchesTheRunsChannelsOff()
{
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(connectTo(board(ledPort(8))));
    startLongRun({1, 2, 3});
    // Waits for the switching on of the last of the three channels. A loss before that could leave
    // fewer channels to the run, and the message below names all three.
    QVERIFY(testsupport::eventuallyReceived(led, "@AE03T"));
    QQuickItem* button = item("serialControl");
    QQuickItem* message = item("connectionMessage");

    led.hangUp();
    // The run's own reads find the loss while it waits.
    QTRY_COMPARE_WITH_TIMEOUT(button->property("text").toString(), QStringLiteral("连接"),
                              EventuallyMs);
    QVERIFY(!panel(1)->property("buttonEnable").toBool());
    // Only the part up to the colon is fixed here; the reason that follows it is shown on failure
    // but not compared.
    const QString lost = QStringLiteral("板卡断开，运行中止，板卡恢复后关闭通道 1、2、3：");
    QTRY_VERIFY2_WITH_TIMEOUT(message->property("text").toString().startsWith(lost),
                              qPrintable(message->property("text").toString()), EventuallyMs);
    saveScreenshot(QStringLiteral("board-lost-during-a-run"));

    led.comeBack();
    QTRY_COMPARE_WITH_TIMEOUT(button->property("text").toString(), QStringLiteral("断开"),
                              EventuallyMs);
    // The message is awaited before the board is read: once it says that channels 1 to 3 are off,
    // they have to be off without a further wait.
    QTRY_COMPARE_WITH_TIMEOUT(message->property("text").toString(),
                              QStringLiteral("板卡恢复：已关闭运行留下的通道 1、2、3"),
                              EventuallyMs);
    const auto channels = led.state().channels;
    QVERIFY(std::none_of(channels.begin(), channels.end(),
                         [](const auto& channel) { return channel.powered; }));
    saveScreenshot(QStringLiteral("board-back-after-a-lost-run"));
}

void MainWindowTest::refusedSwitchDuringARun_isSaidUntilTheNextRun()
{
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(connectTo(board(ledPort(8))));
    // Refuses just the switching on of channel 2, while channel 1 of the same run is accepted.
    // That makes a run that fails after it has begun.
    led.refuseRequestsStartingWith("@AE02T");
    startLongRun({1, 2});
    QQuickItem* message = item("connectionMessage");
    QTRY_COMPARE_WITH_TIMEOUT(
        message->property("text").toString(),
        QStringLiteral(
            R"(Channel:2 open failed: unexpected answer "@ERR" to "@AE02T"；运行中止，已关闭通道 1、2)"),
        EventuallyMs);
    // Channel 1 was not refused, yet it must not stay lit when the run breaks off because of
    // channel 2.
    QVERIFY(!led.state().channels[0].powered);
    saveScreenshot(QStringLiteral("switch-refused-during-a-run"));
    led.refuseRequestsStartingWith("");
    startLongRun({1});
    // Checked without a wait: the old message has to be gone when the start returns, not only when
    // the new run ends.
    QCOMPARE(message->property("text").toString(), QString());
}

void MainWindowTest::failedConnect_saysWhyUntilAConnectSucceeds()
{
    boardsim::BoardSimulator& silent = board(ledPort(4));
    silent.setFault(boardsim::Fault::Silent);
    // connectTo clicks and then waits for the button to offer the disconnect. With a silent board
    // that doesn't come, so the call uses up its whole wait and returns false.
    QVERIFY(!connectTo(board(ledPort(4))));
    // The same board answers again for the connect that succeeds below.
    silent.setFault(boardsim::Fault::None);
    QQuickItem* message = item("connectionMessage");
    const QString text = message->property("text").toString();
    // The beginning and the cause are checked apart, so the wording between them may change
    // without breaking the test.
    QVERIFY2(text.startsWith(QStringLiteral("连接失败："))
                 && text.contains(QStringLiteral("no complete answer within 500 ms")),
             qPrintable(text));
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));
    QVERIFY(message->isVisible());
    saveScreenshot(QStringLiteral("connect-failed"));

    QVERIFY(connectTo(board(ledPort(4))));
    QCOMPARE(message->property("text").toString(), QString());
}

void MainWindowTest::refusedBoard_failsTheConnectAndIsNeverReconnected_data()
{
    // kindIndex is the choice in the board kind box (0 LED, 1 laser), fault the state the board
    // starts with, message the beginning of the expected text, and lastRequest the last line the
    // board may have heard.
    QTest::addColumn<int>("kindIndex");
    QTest::addColumn<QString>("port");
    QTest::addColumn<boardsim::Fault>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lastRequest");
    const QString mismatch = QStringLiteral("连接失败：板卡类型不符：");
    // A laser connect to an LED board gets as far as "@Ae", which the board answers with "@ERR";
    // the refusal ends the exchange there.
    QTest::newRow("laserOnLedBoard")
        << 1 << ledPort(4) << boardsim::Fault::None << mismatch + "unexpected answer \"@ERR\""
        << "@Ae";
    // Gives only the common beginning as message, since the text is compared with startsWith; the
    // detail after it is open in this row.
    QTest::newRow("ledOnLaserBoard")
        << 0 << laserPort() << boardsim::Fault::None << mismatch << "@AB";
    QTest::newRow("nineChannels") << 0 << NineChannelPort << boardsim::Fault::None
                                  << mismatch + "板卡报告 9 个通道"
                                  << "@AV";
    // The fault is None because this board begins by answering; its callback from initTestCase
    // silences it at "@AV", which is therefore the last request.
    QTest::newRow("laserWithoutType")
        << 1 << TypelessLaserPort << boardsim::Fault::None << mismatch + "读不到板卡的通道数"
        << "@AV";
    // The doubled backslashes put one real backslash into the text: the message is expected to
    // show unprintable bytes as escapes such as \x01, while printable ones stay as they are.
    QTest::newRow("garbage")
        << 0 << ledPort(4) << boardsim::Fault::Garbage
        << QStringLiteral("连接失败：unexpected answer \"\\x01\\xFE#?garbage\\x7F\" to \"@ \"")
        << "@ ";
}

void MainWindowTest::refusedBoard_failsTheConnectAndIsNeverReconnected()
{
    QFETCH(int, kindIndex);
    QFETCH(QString, port);
    QFETCH(boardsim::Fault, fault);
    QFETCH(QString, message);
    QFETCH(QString, lastRequest);
    auto* host = &objects().host;
    QVERIFY(host);
    boardsim::BoardSimulator& refused = board(port);
    refused.setFault(fault);
    selectBoardKind(kindIndex);
    QQuickItem* portBox = item("serialComboBox");
    portBox->setProperty("currentIndex",
                         comboIndexOf(portBox, QString::fromStdString(refused.linkPath())));
    QQuickItem* messageText = item("connectionMessage");
    // Clicks directly instead of using connectTo, which would wait out its time for a button text
    // that a refused board can't bring. The failure message is what is awaited.
    click(item("serialControl"));
    QVERIFY(testsupport::eventually(
        [&] { return messageText->property("text").toString().startsWith("连接失败："); }));
    // Copied before the fault is lifted, so that the comparison uses the text as it stood at the
    // refusal.
    const QString shown = messageText->property("text").toString();
    refused.setFault(boardsim::Fault::None);
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));
    // A board that was refused differs from one that was lost: after a loss the host tries again
    // by itself, here it must not.
    QVERIFY(!host->reconnecting());
    // The board heard the connect up to the exchange that refused it, and
    // nothing it holds was changed.
    const std::vector<std::string> lines = refused.requests().lines();
    // Guards back, which is undefined on an empty vector.
    QVERIFY(!lines.empty());
    QCOMPARE(QString::fromStdString(lines.back()), lastRequest);
    // Off with intensity 0 is how the board was started, so any other value would come from the
    // refused connect.
    for (const boardsim::ChannelState& channel : refused.state().channels)
        QVERIFY(!channel.powered && channel.intensityTenths == 0);
    // The tag is a char pointer; comparing it with a QByteArray compares the characters, not the
    // addresses. One picture is enough for all rows.
    if (QTest::currentDataTag() == QByteArray("laserOnLedBoard"))
        saveScreenshot(QStringLiteral("connect-refused"));

    // A right board after it connects and clears the message.
    selectBoardKind(0);
    QVERIFY(connectTo(board(ledPort(4))));
    QCOMPARE(messageText->property("text").toString(), QString());
}

void MainWindowTest::connectWhileReconnecting_endsTheReconnection()
{
    auto* host = &objects().host;
    QVERIFY(host);
    boardsim::BoardSimulator& led = board(ledPort(4));
    QVERIFY(connectTo(board(ledPort(4))));
    led.hangUp();
    // The loss is noticed some time after the plug is pulled, so the reconnection is awaited
    // before the operator's click.
    QVERIFY(testsupport::eventually([&] { return host->reconnecting(); }));
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));

    // The operator's own connect to the unplugged board fails and ends the
    // reconnection: the board, back, is not connected behind the window.
    click(item("serialControl"));
    QVERIFY(testsupport::eventually([this] {
        return item("connectionMessage")->property("text").toString().startsWith("连接失败：");
    }));
    // The failure message and the end of the reconnection belong together: once the text is shown,
    // the host must have stopped trying.
    QVERIFY(!host->reconnecting());
    led.comeBack();
    led.clearRequests();
    QVERIFY(!host->reconnecting());
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));
}

void MainWindowTest::disconnectDuringRun_isRefusedAndSaysWhy()
{
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(connectTo(board(ledPort(8))));
    auto* sequencer = &objects().sequencer;
    QVERIFY(sequencer);
    sequencer->clearSeq();
    sequencer->addChannelSeq(QStringLiteral("long"), 1, true, 20.0f, 60, 0);
    sequencer->addSeq();
    sequencer->sequenceStart();
    // The click below has to meet a run that has really begun, so this waits until its channel is
    // lit.
    QTRY_VERIFY_WITH_TIMEOUT(led.state().channels[0].powered, EventuallyMs);

    click(item("serialControl"));
    // The refusal is handled within the click, so button and message are compared at once. The
    // button still offers the disconnect because the connection stands.
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("断开"));
    QCOMPARE(item("connectionMessage")->property("text").toString(),
             QStringLiteral("断开失败：序列正在运行，请先停止序列"));

    // Stops and waits before disconnecting; a run that was still ending could have the disconnect
    // refused again.
    sequencer->sequenceStopAndWait();
    sequencer->clearSeq();
    QVERIFY(disconnectBoard());
    QCOMPARE(item("connectionMessage")->property("text").toString(), QString());
}

void MainWindowTest::connectAfterLostBoard_sendsControlModeAgain()
{
    boardsim::BoardSimulator& lost = board(ledPort(4));
    QVERIFY(connectTo(board(ledPort(4))));
    lost.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("连接"), EventuallyMs);
    // After a loss the box stays on serial control, whereas a disconnect sets it back to the knob.
    // The next connect therefore finds the box unchanged, and must send the mode all the same; a
    // send tied to a change of the box would leave it out.
    QCOMPARE(item("controlModeCbx")->property("currentText").toString(),
             QStringLiteral("串口控制光强"));

    QVERIFY(connectTo(board(ledPort(8))));
    QTRY_VERIFY_WITH_TIMEOUT(contains(board(ledPort(8)).requests().lines(), "@AM1"), EventuallyMs);
}

void MainWindowTest::switchClick_reachesBoardAndBoardStateComesBack()
{
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(connectTo(board(ledPort(8))));
    QQuickItem* firstSwitch = findSceneItem(panel(1), QStringLiteral("switchControl"));
    // Polling reports the channel off: the button offers to switch it on.
    QTRY_COMPARE_WITH_TIMEOUT(firstSwitch->property("text").toString(), QStringLiteral("开"),
                              EventuallyMs);
    click(firstSwitch);
    QTRY_VERIFY_WITH_TIMEOUT(contains(led.requests().lines(), "@AE01T"), EventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(led.state().channels[0].powered, EventuallyMs);
    // A report read before the click may still be on its way: the next one counts.
    QTRY_COMPARE_WITH_TIMEOUT(firstSwitch->property("text").toString(), QStringLiteral("关"),
                              EventuallyMs);

    // Starts from the board's present state, so that channel 1, lit by the click, stays as it is
    // when the changed state is set.
    boardsim::BoardState state = led.state();
    state.channels[2].powered = true;
    // The simulator counts in tenths: 420 shows as 42 on the slider and as "42.0" in the text.
    state.channels[2].intensityTenths = 420;
    led.setState(state);
    QQuickItem* third = panel(3);
    QTRY_COMPARE_WITH_TIMEOUT(
        findSceneItem(third, QStringLiteral("switchControl"))->property("text").toString(),
        QStringLiteral("关"), EventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(third->property("lightSliderCurValue").toInt(), 42, EventuallyMs);
    QCOMPARE(findSceneItem(third, QStringLiteral("intensityText"))->property("text").toString(),
             QStringLiteral("42.0"));
}

void MainWindowTest::boardKind_showsItsOwnRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("laserRows");
    QTest::newRow("LED board: duty and period") << 0 << ledPort(8) << false;
    QTest::newRow("laser board: shutter") << 1 << laserPort() << true;
}

void MainWindowTest::boardKind_showsItsOwnRows()
{
    QFETCH(int, kind);
    QFETCH(QString, port);
    QFETCH(bool, laserRows);
    selectBoardKind(kind);
    QVERIFY(connectTo(board(port)));
    // A script may choose the other type meanwhile: the rows are the connected board's.
    objects().host.setBoardType(1 - kind);
    // The count comes from the connected board, so the loop covers the eight LED panels and the
    // four laser panels alike.
    for (int channel = 1; channel <= window()->property("channelCount").toInt(); ++channel) {
        QQuickItem* shown = panel(channel);
        QCOMPARE(findSceneItem(shown, QStringLiteral("shutterRow"))->isVisible(), laserRows);
        QCOMPARE(findSceneItem(shown, QStringLiteral("dutyRow"))->isVisible(), !laserRows);
        QCOMPARE(findSceneItem(shown, QStringLiteral("periodRow"))->isVisible(), !laserRows);
    }
    // Puts the host's type back to the connected board's before the shutter is clicked below.
    objects().host.setBoardType(kind);
    if (laserRows) {
        // The board's shutter states reach the shutter buttons.
        QQuickItem* shutter = findSceneItem(panel(2), QStringLiteral("shutterControl"));
        // The text names what a click will do, so this waits until channel 2's shutter is shown as
        // closed and the click opens it.
        QTRY_COMPARE_WITH_TIMEOUT(shutter->property("text").toString(), QStringLiteral("开"),
                                  EventuallyMs);
        click(shutter);
        QTRY_VERIFY_WITH_TIMEOUT(contains(board(port).requests().lines(), "@AB02T"), EventuallyMs);
        saveScreenshot(QStringLiteral("connected-laser"));
    }
}

void MainWindowTest::periodAndDuty_showOnAndOffTimes_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("duty");
    QTest::addColumn<QString>("onTime");
    QTest::addColumn<QString>("offTime");
    QTest::newRow("20 ms at 25") << 20 << 25 << "5.0 ms"
                                 << "15.0 ms";
    QTest::newRow("10 ms at 50") << 10 << 50 << "5.0 ms"
                                 << "5.0 ms";
    // The only row that needs rounding: 33 percent of 7 ms is 2.31, shown as 2.3, and the
    // remaining 4.69 as 4.7. Both times are rounded from the exact values and still add up to the
    // period.
    QTest::newRow("7 ms at 33") << 7 << 33 << "2.3 ms"
                                << "4.7 ms";
    QTest::newRow("10000 ms at 100") << 10000 << 100 << "10000.0 ms"
                                     << "0.0 ms";
}

void MainWindowTest::periodAndDuty_showOnAndOffTimes()
{
    QFETCH(int, periodMs);
    QFETCH(int, duty);
    QFETCH(QString, onTime);
    QFETCH(QString, offTime);
    QVERIFY(connectTo(board(ledPort(2))));
    QQuickItem* first = panel(1);
    // Each entry is committed with Enter. The texts below are compared without a wait, so they
    // have to follow the entries at once, not a later report from the board.
    typeInto(findSceneItem(first, QStringLiteral("periodSpinbox")), QString::number(periodMs));
    typeInto(findSceneItem(first, QStringLiteral("dutySpinbox")), QString::number(duty));
    QCOMPARE(findSceneItem(first, QStringLiteral("dutySlider"))->property("value").toInt(), duty);
    QCOMPARE(findSceneItem(first, QStringLiteral("onTimeText"))->property("text").toString(),
             onTime);
    QCOMPARE(findSceneItem(first, QStringLiteral("offTimeText"))->property("text").toString(),
             offTime);
    QCOMPARE(findSceneItem(first, QStringLiteral("dutyText"))->property("text").toString(),
             QString::number(duty));
}

void MainWindowTest::dutySwitchOn_disablesPanelSwitchUntilOff()
{
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(connectTo(board(ledPort(8))));
    QQuickItem* first = panel(1);
    QQuickItem* dutySwitch = findSceneItem(first, QStringLiteral("dutySwitch"));
    QQuickItem* powerSwitch = findSceneItem(first, QStringLiteral("switchControl"));
    QVERIFY(powerSwitch->isEnabled());

    // The button and the lock follow the board's acknowledgement.
    click(dutySwitch);
    QTRY_COMPARE_WITH_TIMEOUT(dutySwitch->property("text").toString(), QStringLiteral("关"),
                              EventuallyMs);
    // While the pulse output is on, the plain switch of the same channel is locked; the next check
    // shows that channel 2 is not affected.
    QVERIFY(!powerSwitch->isEnabled());
    QVERIFY(findSceneItem(panel(2), QStringLiteral("switchControl"))->isEnabled());
    QVERIFY(contains(led.requests().lines(), "@AI01T"));

    click(dutySwitch);
    QTRY_COMPARE_WITH_TIMEOUT(dutySwitch->property("text").toString(), QStringLiteral("开"),
                              EventuallyMs);
    QVERIFY(powerSwitch->isEnabled());
    QVERIFY(contains(led.requests().lines(), "@AI01F"));
}

void MainWindowTest::startLongRun(const std::vector<int>& channels)
{
    auto* sequencer = &objects().sequencer;
    QVERIFY(sequencer);
    // Removes what an earlier start left, so a case that starts twice runs only the channels it
    // asked for the second time.
    sequencer->clearSeq();
    for (int channel : channels)
        sequencer->addChannelSeq(QStringLiteral("long"), channel, true, 20.0f, 60, 0);
    // Called once after every channel has been added, so that they belong to one sequence, and
    // before the start.
    sequencer->addSeq();
    sequencer->sequenceStart();
}

QColor MainWindowTest::lampColor(int channel, const char* lamp) const
{
    QQuickItem* found = findSceneItem(panel(channel), QString::fromLatin1(lamp));
    // The lamp is a group of items, and the colour belongs to the disc inside it. Transparent
    // means reported off, a channel's own colour reported on, and #444444 not reported.
    return findSceneItem(found, QStringLiteral("lampDisc"))->property("color").value<QColor>();
}

void MainWindowTest::switchClick_showsTheBoardsStateNotTheClick()
{
    boardsim::BoardSimulator& led = board(ledPort(4));
    QVERIFY(connectTo(board(ledPort(4))));
    QQuickItem* firstSwitch = findSceneItem(panel(1), QStringLiteral("switchControl"));
    // Waits for the first report of the channel as off. Before it the lamp has the unknown colour,
    // and the comparison after the click would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(lampColor(1, "powerLamp"), QColor(Qt::transparent), EventuallyMs);
    QCOMPARE(firstSwitch->property("text").toString(), QStringLiteral("开"));
    // A slow board: its report can't come back while the click is handled.
    led.setAnswerDelayMs(150);
    click(firstSwitch);
    // Compared right after the click: the window must not run ahead of the board, so the old text
    // and the old lamp still stand.
    QCOMPARE(firstSwitch->property("text").toString(), QStringLiteral("开"));
    QCOMPARE(lampColor(1, "powerLamp"), QColor(Qt::transparent));
    QTRY_VERIFY_WITH_TIMEOUT(led.state().channels[0].powered, EventuallyMs);
    // The text changes only with a report that shows the channel on, which the delay puts after
    // the checks above.
    QTRY_COMPARE_WITH_TIMEOUT(firstSwitch->property("text").toString(), QStringLiteral("关"),
                              EventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(lampColor(1, "powerLamp"), QColor("#9B30FF"), EventuallyMs);
    led.setAnswerDelayMs(0);
}

void MainWindowTest::switchClickDuringRun_reachesTheBoardAndShowsItsState()
{
    boardsim::BoardSimulator& led = board(ledPort(8));
    QVERIFY(connectTo(board(ledPort(8))));
    QQuickItem* firstSwitch = findSceneItem(panel(1), QStringLiteral("switchControl"));
    QTRY_COMPARE_WITH_TIMEOUT(lampColor(1, "powerLamp"), QColor(Qt::transparent), EventuallyMs);
    // The run uses channel 8 and the clicks channel 1, so whatever changes on channel 1 comes from
    // the clicks.
    startLongRun({8});
    QTRY_VERIFY_WITH_TIMEOUT(led.state().channels[7].powered, EventuallyMs);

    click(firstSwitch);
    QTRY_VERIFY_WITH_TIMEOUT(led.state().channels[0].powered, EventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(firstSwitch->property("text").toString(), QStringLiteral("关"),
                              EventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(lampColor(1, "powerLamp"), QColor("#9B30FF"), EventuallyMs);
    // A second click while the run goes on, to show that switching off gets through as well.
    click(firstSwitch);
    QTRY_VERIFY_WITH_TIMEOUT(!led.state().channels[0].powered, EventuallyMs);
    // The start button is disabled during a run, so this shows that the clicks did not end it.
    QVERIFY(!item("startButton")->isEnabled());
}

void MainWindowTest::stateLamps_showWhatTheBoardReports()
{
    const QColor unknown("#444444");
    for (int channel = 1; channel <= 8; ++channel)
        QCOMPARE(lampColor(channel, "powerLamp"), unknown);
    boardsim::BoardSimulator& led = board(ledPort(5));
    boardsim::BoardState state(5);
    // Index 1 is channel 2. The state is set before the connect, so the first report already
    // carries it.
    state.channels[1].powered = true;
    led.setState(state);
    QVERIFY(connectTo(board(ledPort(5))));
    QTRY_COMPARE_WITH_TIMEOUT(lampColor(2, "powerLamp"), QColor("#00BFFF"), EventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(lampColor(5, "powerLamp"), QColor(Qt::transparent), EventuallyMs);
    // Needs no wait: channel 1 is expected to be reported by the time channels 2 and 5 are.
    QCOMPARE(lampColor(1, "powerLamp"), QColor(Qt::transparent));
    saveScreenshot(QStringLiteral("five-channels"));

    QVERIFY(disconnectBoard());
    // After a disconnect the lamp goes back to unknown, not to off: channel 2 may be lit or not,
    // and the window can no longer tell.
    QCOMPARE(lampColor(2, "powerLamp"), unknown);
}

void MainWindowTest::minimumSize_everyTextFitsWithEightChannels()
{
    // Smaller than the layout needs: it scrolls, and nothing is cut.
    QCOMPARE(window()->minimumSize(), QSize(960, 540));
    QVERIFY(connectTo(board(ledPort(8))));
    window()->resize(window()->minimumSize());
    // The layout settles after the resize has reached the scene; looking earlier would check the
    // texts at the old size.
    QTRY_COMPARE_WITH_TIMEOUT(window()->contentItem()->height(), 540.0, EventuallyMs);
    saveScreenshot(QStringLiteral("minimum-size"));
    // Walks the scene with a list of items still to visit instead of recursion. A hidden item is
    // dropped before its children are added, so texts the operator can't see don't count.
    QList<QQuickItem*> pending{window()->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem* shown = pending.takeLast();
        if (!shown->isVisible())
            continue;
        pending.append(shown->childItems());
        // An item without this property gives an invalid QVariant, which reads as false, so only
        // texts can fail here.
        if (shown->property("truncated").toBool())
            QFAIL(qPrintable(QStringLiteral("cut: ") + shown->property("text").toString()));
    }
}

void MainWindowTest::allOff_switchesEveryChannelOffAlsoDuringARun_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("port");
    QTest::newRow("LED board") << 0 << ledPort(8);
    QTest::newRow("laser board, shutters too") << 1 << laserPort();
}

void MainWindowTest::allOff_switchesEveryChannelOffAlsoDuringARun()
{
    QFETCH(int, kind);
    QFETCH(QString, port);
    boardsim::BoardSimulator& lit = board(port);
    selectBoardKind(kind);
    // Before the connect there is no board to switch off, so the button has to be disabled.
    QVERIFY(!item("allOffButton")->isEnabled());
    QVERIFY(connectTo(board(port)));
    const int count = window()->property("channelCount").toInt();
    boardsim::BoardState state(count);
    // Lights every channel although the run uses only channel 1, so that stopping the run alone
    // could not pass for switching all off.
    for (auto& channel : state.channels) {
        channel.powered = true;
        channel.shutterOpen = true;
        channel.intensityTenths = 990;
    }
    lit.setState(state);
    startLongRun({1});
    // The channels are lit already, so a lit channel 1 would not show that the run has begun; the
    // request in the log does.
    QTRY_VERIFY_WITH_TIMEOUT(contains(lit.requests().lines(), "@AE01T"), EventuallyMs);

    click(item("allOffButton"));
    // The lambda is called inside the macro's expression, so the board's state is read anew on
    // each try.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto channels = lit.state().channels;
            return std::none_of(channels.begin(), channels.end(), [&](const auto& channel) {
                // Shutters count for the laser board only. The flag was set for the LED board too,
                // and nothing here expects that one to change.
                return channel.powered || (kind == 1 && channel.shutterOpen);
            });
        }(),
        EventuallyMs);
    // Switching all off also ends the run, so the start button is free again without a separate
    // stop.
    QVERIFY(item("startButton")->isEnabled());
}

void MainWindowTest::disconnect_switchesAllOffFirstUnlessTheSettingIsOff_data()
{
    QTest::addColumn<bool>("settingOn");
    QTest::newRow("setting on: all off, then the control mode") << true;
    QTest::newRow("setting off: channels stay as they are") << false;
}

void MainWindowTest::disconnect_switchesAllOffFirstUnlessTheSettingIsOff()
{
    QFETCH(bool, settingOn);
    boardsim::BoardSimulator& led = board(ledPort(4));
    QVERIFY(connectTo(board(ledPort(4))));
    QQuickItem* setting = item("allOffOnReleaseBox");
    // The click below toggles, so the box has to be on to begin with; reset sees to that after
    // each case.
    QVERIFY(setting->property("checked").toBool());
    if (!settingOn)
        click(setting);
    QCOMPARE(setting->property("checked").toBool(), settingOn);
    boardsim::BoardState state(4);
    for (auto& channel : state.channels)
        channel.powered = true;
    // Lit after the connect and right before the disconnect, so what happens to the channels is
    // the disconnect's doing.
    led.setState(state);

    QVERIFY(disconnectBoard());
    const auto channels = led.state().channels;
    // With the setting on every channel must be off, with it off every channel must still be lit.
    for (const auto& channel : channels)
        QCOMPARE(channel.powered, !settingOn);
    const auto lines = led.requests().lines();
    // The last control mode release is the disconnect's.
    const auto modeReleased = std::find(lines.rbegin(), lines.rend(), "@AM0");
    QVERIFY(modeReleased != lines.rend());
    // The search runs backwards through the log, so going on from "@AM0" leads to older requests.
    // Finding "@AE04F" there means that channel 4 was switched off before the board got its
    // control mode back; the opposite order would fail.
    if (settingOn)
        QVERIFY(std::find(modeReleased, lines.rend(), "@AE04F") != lines.rend());
}

void MainWindowTest::typeInto(QQuickItem* box, const QString& text)
{
    typeWithoutCommit(box, text);
    QTest::keyClick(window(), Qt::Key_Return);
}

void MainWindowTest::typedEntry_reachesTheBoardOrIsRefused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    // Empty: refused, nothing reaches the board.
    QTest::addColumn<QString>("request");
    // What the box shows afterwards: the board's value, or the refused text.
    QTest::addColumn<QString>("shown");
    const QString intensity = QStringLiteral("lightValueSpinbox");
    const QString duty = QStringLiteral("dutySpinbox");
    const QString period = QStringLiteral("periodSpinbox");
    // A request is the setting, the channel as 01 and four digits. Intensity and duty go out in
    // tenths: 37 becomes 0370, 3.7 becomes 0037 and 100 becomes 1000; the period goes out as
    // typed, 2500. A decimal comma is taken and shown as a point. Intensities with a second
    // decimal, such as 3.75 or 0.05, are refused instead of rounded, and the box keeps the refused
    // text.
    const struct {
        const char* name;
        QString box;
        const char* typed;
        const char* request;
        const char* shown;
    } rows[] = {
        {"intensity 37", intensity, "37", "@AW010370", "37.0"},
        {"intensity 3.7", intensity, "3.7", "@AW010037", "3.7"},
        {"intensity 3,7", intensity, "3,7", "@AW010037", "3.7"},
        {"intensity 100", intensity, "100", "@AW011000", "100.0"},
        {"intensity -5", intensity, "-5", "", "-5"},
        {"intensity 12abc", intensity, "12abc", "", "12abc"},
        {"intensity 99999", intensity, "99999", "", "99999"},
        {"intensity 3.75", intensity, "3.75", "", "3.75"},
        {"intensity 0.05", intensity, "0.05", "", "0.05"},
        {"duty 40", duty, "40", "@AD010400", "40"},
        {"duty 101", duty, "101", "", "101"},
        {"duty 5.5", duty, "5.5", "", "5.5"},
        {"period 2500", period, "2500", "@AP012500", "2500"},
        {"period 0", period, "0", "", "0"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.box << QString::fromUtf8(row.typed)
                                << QString::fromUtf8(row.request) << QString::fromUtf8(row.shown);
}

void MainWindowTest::typedEntry_reachesTheBoardOrIsRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, request);
    QFETCH(QString, shown);
    boardsim::BoardSimulator& led = board(ledPort(2));
    QVERIFY(connectTo(board(ledPort(2))));
    QQuickItem* entry = findSceneItem(panel(1), box);
    auto* field = entry->property("contentItem").value<QQuickItem*>();
    // The intensity box shows the board's intensity once it is reported.
    if (box == QStringLiteral("lightValueSpinbox"))
        QTRY_COMPARE_WITH_TIMEOUT(entry->property("value").toInt(), 0, EventuallyMs);
    // Taken after the board's intensity has come in, so that a late first report can't pass for a
    // change caused by the refused text.
    const QVariant before = entry->property("value");
    // The board takes the period only with the pulse output it belongs to.
    const auto sendPeriod = [&] {
        // Intensity and duty are sent by the entry itself, so for them this step does nothing.
        if (box != QStringLiteral("periodSpinbox"))
            return;
        QQuickItem* pulseSwitch = findSceneItem(panel(1), QStringLiteral("dutySwitch"));
        click(pulseSwitch);
        QVERIFY(testsupport::eventuallyReceived(led, "@AI01T"));
        QTRY_COMPARE_WITH_TIMEOUT(pulseSwitch->property("text").toString(), QStringLiteral("关"),
                                  EventuallyMs);
        // Switches the output off again, but only once the first click is acknowledged, since the
        // button follows the board. The output ends as it began, and a second call can repeat the
        // same steps.
        click(pulseSwitch);
        QTRY_COMPARE_WITH_TIMEOUT(pulseSwitch->property("text").toString(), QStringLiteral("开"),
                                  EventuallyMs);
    };
    typeInto(entry, typed);
    // Runs after the entry in both cases: for a refused period it gives the old value a chance to
    // go out, so the check below covers that too.
    sendPeriod();
    if (!request.isEmpty()) {
        // On failure the whole log is printed, to show what was sent instead.
        QTRY_VERIFY2_WITH_TIMEOUT(contains(led.requests().lines(), request.toStdString()),
                                  joined(led.requests().lines()).c_str(), EventuallyMs);
        QVERIFY(!entry->property("refused").toBool());
        // The box ends with the formatted value, not with the typed text: "37" turns into "37.0".
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), shown, EventuallyMs);
        return;
    }
    QVERIFY(entry->property("refused").toBool());
    // A refusal leaves the value as it was and changes only the shown text and the border, so the
    // value and the field differ until the next good entry.
    QCOMPARE(entry->property("value"), before);
    QCOMPARE(field->property("text").toString(), shown);
    QCOMPARE(entry->property("textBorderColor").value<QColor>(), QColor("red"));
    if (typed == QStringLiteral("12abc"))
        saveScreenshot(QStringLiteral("refused-entry"));

    // What the board receives of this setting from now on is the next
    // entry that is taken.
    led.clearRequests();
    // One more than the present number, so the entry is a real change and has to be sent.
    const int marker = entry->property("number").toInt() + 1;
    typeInto(entry, QString::number(marker));
    QVERIFY(!entry->property("refused").toBool());
    sendPeriod();
    const bool period = box == QStringLiteral("periodSpinbox");
    const std::string setting = box == QStringLiteral("lightValueSpinbox") ? "@AW01"
        : box == QStringLiteral("dutySpinbox")                             ? "@AD01"
                                                                           : "@AP01";
    // Builds the request in the form used by the table: four digits, filled with zeros, in tenths
    // except for the period. A marker of 1 gives "@AW010010" for intensity and "@AP010001" for the
    // period.
    const std::string markerRequest = setting
        + QStringLiteral("%1")
              .arg(period ? marker : marker * 10, 4, 10, QLatin1Char('0'))
              .toStdString();
    QVERIFY(testsupport::eventuallyReceived(led, markerRequest));
    // Once the marker has arrived, anything sent earlier is in the log too. A request for this
    // setting with another value could only stem from the refused text.
    for (const std::string& line : led.requests().lines()) {
        if (line.rfind(setting, 0) == 0)
            QCOMPARE(line, markerRequest);
    }
}

void MainWindowTest::intensity_boxSliderAndTextFollowTheBoardAndStepFromIt()
{
    boardsim::BoardSimulator& led = board(ledPort(2));
    QVERIFY(connectTo(board(ledPort(2))));
    QQuickItem* first = panel(1);
    QQuickItem* box = findSceneItem(first, QStringLiteral("lightValueSpinbox"));
    auto* field = box->property("contentItem").value<QQuickItem*>();
    // Box, slider and value text show what the board reports.
    const auto boardReports = [&](int tenths, const QString& shown) {
        // A fresh state rather than a copy, so that only channel 1's intensity differs from a
        // newly made board.
        boardsim::BoardState state(2);
        state.channels[0].intensityTenths = tenths;
        led.setState(state);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), shown, EventuallyMs);
        // Slider and value text are read without a wait, since they have to change with the same
        // report as the box: 760 tenths gives 76.0 in all three.
        QCOMPARE(findSceneItem(first, QStringLiteral("lightSlider"))->property("value").toDouble(),
                 tenths / 10.0);
        QCOMPARE(findSceneItem(first, QStringLiteral("intensityText"))->property("text").toString(),
                 shown);
    };
    boardReports(760, QStringLiteral("76.0"));
    // A failed check inside the lambda leaves only the lambda, so the case has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;

    auto* up = box->property("up").value<QObject*>()->property("indicator").value<QQuickItem*>();
    click(up);
    // One step is a whole unit, ten tenths, counted from the reported 76.0: 760 becomes 770. A
    // step from the box's starting value would send something else.
    QTRY_COMPARE_WITH_TIMEOUT(led.state().channels[0].intensityTenths, 770, EventuallyMs);
    // The box has to show 77.0 before the next click; stepping down from an older value would not
    // end at 760.
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QStringLiteral("77.0"),
                              EventuallyMs);
    auto* down =
        box->property("down").value<QObject*>()->property("indicator").value<QQuickItem*>();
    click(down);
    QTRY_COMPARE_WITH_TIMEOUT(led.state().channels[0].intensityTenths, 760, EventuallyMs);

    // Tenths the board reports show as they are.
    boardReports(37, QStringLiteral("3.7"));
    if (QTest::currentTestFailed())
        return;
    saveScreenshot(QStringLiteral("intensity-tenths"));
}

QTEST_MAIN(MainWindowTest)
void MainWindowTest::boardChange_reachesItsChannelsRowAndPanelOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("port");
    QTest::newRow("LED board") << 0 << ledPort(4);
    QTest::newRow("laser board") << 1 << laserPort();
}

void MainWindowTest::boardChange_reachesItsChannelsRowAndPanelOnly()
{
    QFETCH(int, kind);
    QFETCH(QString, port);
    const bool laser = kind == 1;
    boardsim::BoardSimulator& shown = board(port);
    const ChannelStateModel& model = objects().channels;
    // Channels count from 1, the model's rows from 0.
    auto row = [&](int channel) { return model.channels().at(channel - 1); };
    // Every row as the board holds its channel.
    auto rowsMatchTheBoard = [&] {
        // Reads the board once per try, so that all four rows are compared with one and the same
        // state.
        const boardsim::BoardState state = shown.state();
        for (int channel = 1; channel <= 4; ++channel) {
            const boardsim::ChannelState& held = state.channels[channel - 1];
            const QObject* reported = row(channel);
            // A row that has not been reported yet fails first, as its other values mean nothing
            // until then. The shutter is compared for the laser board only.
            if (!reported->property("known").toBool()
                || reported->property("on").toBool() != held.powered
                || reported->property("intensity").toDouble() != held.intensityTenths / 10.0
                || (laser && reported->property("shutter").toBool() != held.shutterOpen))
                return false;
        }
        return true;
    };
    selectBoardKind(kind);
    QVERIFY(connectTo(board(port)));
    QCOMPARE(model.count(), 4);
    // Every row has to match before the spies are attached, or the first reports would be counted
    // as changes.
    QVERIFY(testsupport::eventually(rowsMatchTheBoard));
    // A QSignalSpy can't be copied or moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QSignalSpy>> otherRows;
    // Every channel but 3, the one changed below.
    for (int channel : {1, 2, 4})
        otherRows.push_back(std::make_unique<QSignalSpy>(row(channel), SIGNAL(changed())));
    QSignalSpy changedChannels(&model, &ChannelStateModel::channelChanged);

    // Turned at the board, as its knob would.
    boardsim::BoardState state = shown.state();
    // Index 2 is channel 3.
    state.channels[2].powered = true;
    state.channels[2].intensityTenths = 420;
    shown.setState(state);
    QVERIFY(testsupport::eventually(rowsMatchTheBoard));
    // Two more passes, because one may already have been under way when the board changed. With 7
    // completed the wait ends at 9, so at least one whole pass has begun after the change and had
    // its chance to touch the other rows.
    const int settledAt = model.completedPasses() + 2;
    QVERIFY(testsupport::eventually([&] { return model.completedPasses() >= settledAt; }));
    for (const auto& spy : otherRows)
        QVERIFY(spy->isEmpty());
    // The signal's first argument is the channel number. Channel 3 may be announced more than
    // once, another channel not at all.
    for (const QList<QVariant>& change : qAsConst(changedChannels))
        QCOMPARE(change.first().toInt(), 3);
    QCOMPARE(lampColor(3, "powerLamp"), QColor("#00FF00"));
    QCOMPARE(findSceneItem(panel(3), QStringLiteral("switchControl"))->property("text").toString(),
             QStringLiteral("关"));
    // The other panels must show what they showed before: lamp off, and a button that offers to
    // switch on.
    for (int channel : {1, 2, 4}) {
        QCOMPARE(lampColor(channel, "powerLamp"), QColor(Qt::transparent));
        QCOMPARE(findSceneItem(panel(channel), QStringLiteral("switchControl"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("开"));
    }
}

#include "MainWindowTest.moc"
