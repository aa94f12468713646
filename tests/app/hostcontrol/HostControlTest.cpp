// HostControl against the board simulator over a pseudo-terminal, with the
// real core and modules: connecting, polling, commands, the pulled board and
// its reconnection, disconnecting and destruction.
#include "HostControl.h"
#include "Eventually.h"
#include "PrivateSimulators.h"
#include "QtMessageCapture.h"
#include "QueuedSignalCounter.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
// An operator's command posted to host control.
using Post = std::function<void(HostControl&)>;

using testsupport::EventuallyMs;

// Tells which of host control's three update signals an event came from, so that one list can hold
// them all in order of arrival.
enum class Update { Current, Power, Shutter };

// One update signal as plain numbers, so that expected and received sequences compare element by
// element. On and open are held as 1, off and closed as 0. Channels count from 1 here but from 0
// in the simulator's state arrays: channels[1] there is channel 2 here.
struct PollEvent {
    Update update;
    int channel;
    int value;
    // The searches, counts and vector comparisons of the tests all rest on this operator, so a new
    // field has to be compared here too or a difference in it would go unseen.
    bool operator==(const PollEvent& other) const
    {
        return update == other.update && channel == other.channel && value == other.value;
    }
};

// Receives host control's signals on the test thread, as QML does.
class PollRecorder : public QObject {
public:
    // The recorder is the context object of each connection, so the slots run on the thread it was
    // made on. Updates emitted by another thread wait until this thread processes events; that is
    // why events needs no lock, and why nothing arrives while a test merely blocks.
    explicit PollRecorder(HostControl& host)
    {
        connect(&host, &HostControl::sigUpdateCurrentValue, this, [this](int ch, int value) {
            events.push_back({Update::Current, ch, value});
        });
        connect(&host, &HostControl::sigUpdatePowerState, this, [this](int ch, bool on) {
            events.push_back({Update::Power, ch, on});
        });
        connect(&host, &HostControl::sigUpdateShutterState, this, [this](int ch, bool open) {
            events.push_back({Update::Shutter, ch, open});
        });
    }

    // Whether events holds `cycle` as one unbroken run.
    bool holdsCycle(const std::vector<PollEvent>& cycle) const
    {
        // std::search asks for neighbours: an extra or missing update inside the cycle breaks the
        // match, while whatever came before or after it does not matter.
        return std::search(events.begin(), events.end(), cycle.begin(), cycle.end())
            != events.end();
    }

    // Grows in order of arrival. Some tests clear it to look at later news alone, but an update
    // already queued for this thread at that moment still lands here afterwards.
    std::vector<PollEvent> events;
};

// Gives the position of the first equal line, or -1 if there is none. As -1 is less than any found
// position, a check of order with < also needs a check that the left line is there at all.
int indexOf(const Lines& lines, const std::string& line)
{
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

bool contains(const Lines& lines, const std::string& line)
{
    return indexOf(lines, line) >= 0;
}

} // namespace

// Lets a test data column carry a Post inside a QVariant. The macro has to stand at global scope,
// so it comes after the unnamed namespace that defines the type.
Q_DECLARE_METATYPE(Post)

class HostControlTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test and cleanup after each one. A slot ending in
    // _data is not a test itself: it supplies the rows for the test of the same name.
    void initTestCase();
    void cleanup();

    void noBoard_boardTypeIsEightAndCommandsCallNothing();
    void ledBoard_cycleGivesCurrentThenPowerForEveryChannel();
    void laserBoard_cycleAddsShutterForEveryChannel();
    void eightChannelLaser_staysConnectedAndReportsEveryShutter();
    void valueThenSwitchOnOtherChannel_eachReachesItsOwnChannel();
    void commandsWhileHalted_waitAndRunInPostedOrderAfterRestart();
    void controlModeAlone_goesOutAtNextPass();
    void boardPulled_reportsOnceRetriesEveryTwoSecondsAndComesBack();
    void laserBoardPulled_reportsTheBrokenConnectionOnce();
    void reconnectWhileHeldBySequencer_waitsForStartPolling();
    void startPollingWithoutConnection_startsNoPollThread();
    void disConnect_haltsPollingAndSendsControlModeZero();
    void destruction_sendsControlModeZeroToLedBoard();
    void connectWhileConnected_replacesTheBoardOnTheSamePort();
    void unknownBoardType_connectFailsWithoutBoard();
    void failedConnect_saysWhyAndASuccessClearsIt();
    void disconnectWhileALostBoardIsFound_staysDisconnected();
    void disconnectWhileReconnecting_endsTheReconnection();
    void duringARun_connectAndDisconnectAreRefused();
    void disconnectDuringWaitingCommands_waitsForOneAndDropsTheRest();
    void disconnectDuringAChannelsReads_waitsForTheReadUnderWay();
    void portScan_announcesEachSimulatorPortOnce();
    void unchangedBoard_reportsNothingAndAChangeAlone();
    void commandDuringACycle_goesOutAfterTheExchangeUnderWay();
    void pollCycle_readsEveryIntensityAndOneAnswerForAllStates_data();
    void pollCycle_readsEveryIntensityAndOneAnswerForAllStates();
    void pulseSettingsOutsideTheTable_reachNotTheBoard_data();
    void pulseSettingsOutsideTheTable_reachNotTheBoard();
    void pollCycle_wakesTheWindowOnceWithEveryChangeBeforeItsEnd();

private:
    // The board comes from m_simulators and is stopped by cleanup, so a test neither stops it nor
    // keeps the reference for later.
    boardsim::BoardSimulator& startBoard(boardsim::BoardKind kind, int channelCount,
                                         const std::string& name = {});
    static QString pathOf(const boardsim::BoardSimulator& board)
    {
        return QString::fromStdString(board.linkPath());
    }
    // Polling held, the board gone silent and its record cleared, so that
    // the next pass starts at channel 1 on a silent board.
    static void silenceWhileHeld(HostControl& host, boardsim::BoardSimulator& board)
    {
        // Polling has to stop first. Otherwise a read could fall between the fault and the
        // clearing, and the record would no longer begin with the pass that the caller's
        // startPolling sets off.
        host.stopPolling();
        board.setFault(boardsim::Fault::Silent);
        board.clearRequests();
    }

    // Shared by all the tests, though a board in it serves one test, since cleanup stops them all.
    testsupport::PrivateSimulators m_simulators;
};

void HostControlTest::initTestCase()
{
    // If this check fails, Qt Test runs none of the tests, so they need not check m_simulators
    // again.
    QVERIFY(m_simulators.isValid());
}

// Also runs after a test that a failed check ended early, so a board left silent or hung up does
// not reach the next test. The test's own HostControl, a local, is destroyed before this and still
// has its board while it shuts down.
void HostControlTest::cleanup()
{
    m_simulators.stopAll();
}

boardsim::BoardSimulator& HostControlTest::startBoard(boardsim::BoardKind kind, int channelCount,
                                                      const std::string& name)
{
    return m_simulators.start(kind, channelCount, name);
}

void HostControlTest::noBoard_boardTypeIsEightAndCommandsCallNothing()
{
    HostControl host;
    // A connected LED board gives 8 as well, so the number alone does not tell whether there is a
    // board. The refused calls below do.
    QCOMPARE(host.getBoardType(), 8);
    QVERIFY(!host.lightOpenCmd(1));
    QVERIFY(!host.lightCloseCmd(1));
    QVERIFY(!host.disConnect());
}

void HostControlTest::ledBoard_cycleGivesCurrentThenPowerForEveryChannel()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 8);
    boardsim::BoardState state(8);
    state.channels[1].powered = true;
    // The board counts in tenths and the signal carries whole units: 255 tenths arrive as 25, the
    // half being dropped. Index 2 is channel 3 in the expected cycle.
    state.channels[2].intensityTenths = 255;
    board.setState(state);

    HostControl host;
    // Has to listen before the connection is made: the first cycle tells every value, while later
    // ones tell changes alone, so a recorder that came late would never see a full cycle.
    PollRecorder recorder(host);
    QVERIFY(host.usartConnect(pathOf(board)));
    QCOMPARE(host.getBoardType(), 8);

    std::vector<PollEvent> cycle;
    for (int ch = 1; ch <= 8; ++ch) {
        cycle.push_back({Update::Current, ch, ch == 3 ? 25 : 0});
        cycle.push_back({Update::Power, ch, ch == 2});
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorder.holdsCycle(cycle), EventuallyMs);
}

void HostControlTest::laserBoard_cycleAddsShutterForEveryChannel()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Laser, 4);
    boardsim::BoardState state(4);
    state.channels[0].intensityTenths = 800;
    state.channels[3].powered = true;
    board.setState(state);

    HostControl host;
    // The type is chosen before connecting: 1 goes with the laser simulator, while the LED tests
    // connect with the type left as it is.
    host.setBoardType(1);
    PollRecorder recorder(host);
    QVERIFY(host.usartConnect(pathOf(board)));
    // The shutter states are what the board reported last; open one.
    host.setShutterStatus(2, true);

    std::vector<PollEvent> cycle;
    for (int ch = 1; ch <= 4; ++ch) {
        cycle.push_back({Update::Current, ch, ch == 1 ? 80 : 0});
        cycle.push_back({Update::Power, ch, ch == 4});
        cycle.push_back({Update::Shutter, ch, ch == 2});
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorder.holdsCycle(cycle), EventuallyMs);
}

void HostControlTest::eightChannelLaser_staysConnectedAndReportsEveryShutter()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Laser, 8);
    HostControl host;
    host.setBoardType(1);
    PollRecorder recorder(host);
    // Stays empty as long as the connection holds; a loss would add an entry with false, and a
    // return one with true.
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QtMessageCapture log;
    QVERIFY(host.usartConnect(pathOf(board)));

    // Each cycle asks the board for every shutter.
    std::vector<PollEvent> cycle;
    for (int ch = 1; ch <= 8; ++ch) {
        cycle.push_back({Update::Current, ch, 0});
        cycle.push_back({Update::Power, ch, 0});
        cycle.push_back({Update::Shutter, ch, 0});
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorder.holdsCycle(cycle), EventuallyMs);

    // Then channel 7 once more after its command, and nothing else.
    recorder.events.clear();
    // Only the shutter changes, yet the expected news holds all three values of channel 7: after a
    // command its channel is reported in full, even where a value is the same as before.
    host.setShutterStatus(7, true);
    const std::vector<PollEvent> news{
        {Update::Current, 7, 0}, {Update::Power, 7, 0}, {Update::Shutter, 7, 1}};
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(news.begin(), news.end(),
                    [&](const PollEvent& e) {
                        // Exactly one of each, in whatever order they come. A count of 2 would
                        // mean that the channel was reported again without news.
                        return std::count(recorder.events.begin(), recorder.events.end(), e) == 1;
                    }),
        EventuallyMs);
    // An event for another channel would mean that a command on one channel makes the others
    // repeat values that did not change.
    QVERIFY(std::none_of(recorder.events.begin(), recorder.events.end(),
                         [](const PollEvent& e) { return e.channel != 7; }));
    QCOMPARE(connectFlags.count(), 0);
    QCOMPARE(log.texts().filter(QStringLiteral(" lost: ")).size(), 0);
}

void HostControlTest::valueThenSwitchOnOtherChannel_eachReachesItsOwnChannel()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 8);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));

    // The value goes out in tenths behind a two-digit channel, so 25.0 for channel 1 becomes
    // @AW010250. The switch command for channel 2 follows at once and must not draw the value to
    // its own channel, which would show as @AW020250.
    host.setChannelValue(1, 25.0);
    host.setChannelSwitch(2);
    QVERIFY(testsupport::eventuallyReceived(board, "@AE02T"));
    const Lines lines = board.requests().lines();
    QVERIFY(contains(lines, "@AW010250"));
    QVERIFY(indexOf(lines, "@AW010250") < indexOf(lines, "@AE02T"));
    QVERIFY(!contains(lines, "@AW020250"));
}

void HostControlTest::commandsWhileHalted_waitAndRunInPostedOrderAfterRestart()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 8);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));

    host.stopPolling();
    QVERIFY(!host.polling());
    // With polling halted no read can follow this, so whatever turns up in the record before
    // startPolling is a command that did not wait.
    board.clearRequests();
    host.setChannelValue(1, 20.0);
    host.setChannelSwitch(2);
    host.setChannelDuty(3, 40);
    host.setShutterStatus(4, true); // no shutter on an LED board: stays waiting
    host.setControlMode(1);
    host.setChannelValue(1, 30.0); // replaces the waiting 20 in its place
    host.setChannelValue(0, 50.0); // no channel: never carried out
    QTest::qWait(200);
    QVERIFY(board.requests().lines().empty());

    host.startPolling();
    // The read of the last of eight channels: once it is there, the record holds the commands that
    // waited and a whole round of intensity reads after them.
    QVERIFY(testsupport::eventuallyReceived(board, "@AR08"));
    const Lines lines = board.requests().lines();
    // The order of posting, with the replaced value still in first place: 30.0 goes out as 0300
    // where 20.0 had been waiting. The duty of 40 is sent in tenths too, as 0400.
    const Lines commands{"@AW010300", "@AE02T", "@AD030400", "@AM1"};
    // Strictly more lines than commands, because std::equal below reads as many lines as there are
    // commands and the line after them is then looked up by index.
    QVERIFY(lines.size() > commands.size());
    QVERIFY(std::equal(commands.begin(), commands.end(), lines.begin()));
    QCOMPARE(lines[commands.size()], std::string("@AR01"));
    QVERIFY(!contains(lines, "@AW000500"));
    // rfind from position 0 can match only at the start of the line, so this is a prefix test that
    // catches the command whatever its ending.
    QVERIFY(std::none_of(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("@AB04", 0) == 0; }));
}

void HostControlTest::controlModeAlone_goesOutAtNextPass()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));
    // Nothing else is posted with the mode, so it has to go out by itself and not only along with
    // a channel's command.
    host.setControlMode(1);
    QVERIFY(testsupport::eventuallyReceived(board, "@AM1"));
}

void HostControlTest::boardPulled_reportsOnceRetriesEveryTwoSecondsAndComesBack()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    HostControl host;
    PollRecorder recorder(host);
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    const QString port = pathOf(board);
    QVERIFY(host.usartConnect(port));
    // The pull has to meet running polling, so the test waits until a first update has come
    // through.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.empty(), EventuallyMs);

    // Begins after the connection is made, so the messages counted below all belong to the loss
    // and the return.
    QtMessageCapture log;
    board.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 1, EventuallyMs);
    QCOMPARE(connectFlags.at(0).at(0).toString(), port);
    QCOMPARE(connectFlags.at(0).at(1).toBool(), false);
    // Every channel is off; the failed reads of the lost board show none on.
    QVERIFY(std::none_of(recorder.events.begin(), recorder.events.end(),
                         [](const PollEvent& e) { return e.update == Update::Power && e.value; }));
    const QString retry = QStringLiteral("reconnecting to ");
    // Two attempts are the fewest that give an interval to measure, and the two indexes below rely
    // on them.
    QTRY_VERIFY_WITH_TIMEOUT(log.countStartingWith(retry) >= 2, EventuallyMs);

    std::vector<qint64> retryTimesMs;
    for (const QtMessageCapture::Line& line : log.lines())
        if (line.text.startsWith(retry))
            retryTimesMs.push_back(line.atMs);
    // Only a lower bound: a busy machine may stretch the interval, which is harmless, while
    // attempts that follow each other without the pause would fail here. The 500 ms below the
    // nominal 2 s leave room for timing jitter.
    QVERIFY2(retryTimesMs[1] - retryTimesMs[0] >= 1500, "retries come about 2 s apart");

    // Switched on while away: the resumed polling tells it.
    boardsim::BoardState state = board.state();
    // Index 1 is channel 2, the channel of switchedOn below.
    state.channels[1].powered = true;
    board.setState(state);
    board.comeBack();
    QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 2, EventuallyMs);
    QCOMPARE(connectFlags.at(1).at(0).toString(), port);
    QCOMPARE(connectFlags.at(1).at(1).toBool(), true);
    // One message for the whole absence, however many attempts failed in between, and likewise one
    // for the return.
    QCOMPARE(log.texts().filter(QStringLiteral(" lost: ")).size(), 1);
    QCOMPARE(log.texts().filter(QStringLiteral(" back after ")).size(), 1);

    // Updates of the cycle before the clear may still be queued for this
    // thread, so the board's own record shows that polling went on.
    board.clearRequests();
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
    const PollEvent switchedOn{Update::Power, 2, 1};
    // Exactly one such event: the new state is told when polling resumes and is not repeated by
    // the cycles after it.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::count(recorder.events.begin(), recorder.events.end(), switchedOn) == 1, EventuallyMs);
}

void HostControlTest::laserBoardPulled_reportsTheBrokenConnectionOnce()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Laser, 4);
    HostControl host;
    host.setBoardType(1);
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QVERIFY(host.usartConnect(pathOf(board)));
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));

    QtMessageCapture log;
    board.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 1, EventuallyMs);
    QCOMPARE(connectFlags.at(0).at(1).toBool(), false);
    QCOMPARE(log.texts().filter(QStringLiteral(" lost: ")).size(), 1);
    QCOMPARE(log.count(QStringLiteral("...thread exit")), 0);
    // The loss has to have ended polling by the time its signal is heard, so that a listener that
    // asks finds polling() already false.
    QVERIFY(!host.polling());
}

void HostControlTest::reconnectWhileHeldBySequencer_waitsForStartPolling()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QVERIFY(host.usartConnect(pathOf(board)));

    board.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 1, EventuallyMs);
    // Holds a board that is already lost, as a sequence run may do. The hold has to reach the
    // reconnection too, not just the reads.
    host.stopPolling();
    board.comeBack();
    board.clearRequests();
    // Past a reconnection attempt: the run that holds the board is its one
    // caller, so the attempt waits.
    QTest::qWait(2500);
    QVERIFY(board.requests().lines().empty());
    QCOMPARE(connectFlags.count(), 1);

    // Gives up the hold, which lets the attempt go ahead. The second flag is the return; the first
    // was the loss.
    host.startPolling();
    QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 2, EventuallyMs);
    QVERIFY(testsupport::eventuallyReceived(board, "@AR02"));
}

void HostControlTest::startPollingWithoutConnection_startsNoPollThread()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    // There are two ways to be without a connection, and startPolling must do nothing in both:
    // never connected, as here, and connected but given up again, as below.
    host.startPolling();
    QVERIFY(!host.polling());

    QVERIFY(host.usartConnect(pathOf(board)));
    QVERIFY(host.disConnect());
    // Disconnecting sends a line of its own, @AM0, which has to be out of the record before it can
    // be expected to stay empty.
    board.clearRequests();
    host.stopPolling();
    host.startPolling();
    QVERIFY(!host.polling());
    QTest::qWait(200);
    QVERIFY(board.requests().lines().empty());
}

void HostControlTest::disConnect_haltsPollingAndSendsControlModeZero()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    HostControl host;
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QVERIFY(host.usartConnect(pathOf(board)));
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));

    QtMessageCapture log;
    QVERIFY(host.disConnect());
    QVERIFY(!host.polling());
    // The last line, so no read may follow it: polling has to be halted before the mode is sent.
    // There is a line to look at because the wait for @AR04 has already succeeded.
    QCOMPARE(board.requests().lines().back(), std::string("@AM0"));
    QCOMPARE(log.count(QStringLiteral("unload SerialDevice success!")), 1);

    board.clearRequests();
    QTest::qWait(200);
    QVERIFY(board.requests().lines().empty());
    // A disconnect that was asked for is not a loss, so sigConnectFlag stays quiet.
    QCOMPARE(connectFlags.count(), 0);

    // Connecting again after a disconnect works on the same port.
    QVERIFY(host.usartConnect(pathOf(board)));
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
}

void HostControlTest::destruction_sendsControlModeZeroToLedBoard()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    // Held by pointer so that the test picks the moment of destruction and can still look at the
    // board's record and the log afterwards.
    auto host = std::make_unique<HostControl>();
    QVERIFY(host->usartConnect(pathOf(board)));
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
    board.clearRequests();

    QtMessageCapture log;
    host.reset();
    // Polling was still running when the record was cleared, so reads may stand before the closing
    // line. That is why the last line and its count are checked, not the whole record.
    const Lines lines = board.requests().lines();
    QVERIFY(!lines.empty());
    QCOMPARE(lines.back(), std::string("@AM0"));
    // QCOMPARE wants both sides to be of one type, and std::count returns a signed difference
    // type, hence 1L and not 1.
    QCOMPARE(std::count(lines.begin(), lines.end(), std::string("@AM0")), 1L);
    QCOMPARE(log.count(QStringLiteral("unload SerialDevice success!")), 1);
}

void HostControlTest::connectWhileConnected_replacesTheBoardOnTheSamePort()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
    // The port opens exclusively: the old board must have let it go.
    QVERIFY(host.usartConnect(pathOf(board)));
    // Drops the reads of the first connection, so the @AR04 awaited next can only come from the
    // polling of the second.
    board.clearRequests();
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
}

void HostControlTest::unknownBoardType_connectFailsWithoutBoard()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    HostControl host;
    // The board itself is in order and would answer, so the failure comes from the type alone.
    host.setBoardType(5);
    QVERIFY(!host.usartConnect(pathOf(board)));
    // Back to the value given without a board, not the 5 that was set.
    QCOMPARE(host.getBoardType(), 8);
    QVERIFY(!host.polling());
}

void HostControlTest::failedConnect_saysWhyAndASuccessClearsIt()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    HostControl host;
    // A path next to the real one that does not exist, so this failure comes from opening the
    // port. The silent board below opens and then fails at the first exchange.
    const QString missing = pathOf(board) + QStringLiteral("-gone");
    QVERIFY(!host.usartConnect(missing));
    QVERIFY2(host.lastConnectError().contains(QStringLiteral("cannot open ") + missing
                                              + QStringLiteral(": No such file or directory")),
             qPrintable(host.lastConnectError()));

    board.setFault(boardsim::Fault::Silent);
    QVERIFY(!host.usartConnect(pathOf(board)));
    QVERIFY2(host.lastConnectError().contains(QStringLiteral("no complete answer within 500 ms")),
             qPrintable(host.lastConnectError()));

    // The board is still silent here. That the error names the type and not a missing answer shows
    // that the type is refused whatever the board does.
    host.setBoardType(5);
    QVERIFY(!host.usartConnect(pathOf(board)));
    QCOMPARE(host.lastConnectError(), QStringLiteral("未知的板卡类型 5"));

    board.setFault(boardsim::Fault::None);
    // Both causes have to be removed before the last connect: the silent board or the unknown type
    // alone would make it fail again.
    host.setBoardType(0);
    QVERIFY(host.usartConnect(pathOf(board)));
    QCOMPARE(host.lastConnectError(), QString());
}

void HostControlTest::disconnectWhileALostBoardIsFound_staysDisconnected()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QVERIFY(host.usartConnect(pathOf(board)));
    silenceWhileHeld(host, board);
    host.startPolling();
    // The second failing read, which finds the board lost, is under way
    // while the halt waits.
    QVERIFY(testsupport::eventually([&] {
        // The simulator records a request even when it gives no answer, so the record shows how
        // far the pass has come on a silent board.
        const Lines lines = board.requests().lines();
        return std::count(lines.begin(), lines.end(), "@AR01") == 2;
    }));
    // Set up before the disconnect, so that a loss reported during the halt itself would be caught
    // as well.
    QtMessageCapture log;
    QVERIFY(host.disConnect());
    QTest::qWait(2500); // longer than the reconnection interval
    QCOMPARE(connectFlags.count(), 0);
    QCOMPARE(log.texts().filter(QStringLiteral(" lost: ")).size(), 0);
    QCOMPARE(log.countStartingWith(QStringLiteral("reconnecting to ")), 0);
}

void HostControlTest::disconnectWhileReconnecting_endsTheReconnection()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QVERIFY(host.usartConnect(pathOf(board)));
    board.hangUp();
    QVERIFY(testsupport::eventually([&] { return host.reconnecting(); }));
    QVERIFY(host.disConnect());
    QVERIFY(!host.reconnecting());
    board.comeBack();
    QVERIFY(!host.reconnecting());
    // The one flag is the loss. A second would mean that the reconnection went on behind the
    // disconnect.
    QCOMPARE(connectFlags.count(), 1);
}

void HostControlTest::duringARun_connectAndDisconnectAreRefused()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));
    host.stopPolling(); // as a sequence run does
    QVERIFY(!host.disConnect());
    QCOMPARE(host.lastConnectError(), QStringLiteral("序列正在运行，请先停止序列"));
    QVERIFY(!host.usartConnect(pathOf(board)));
    // The board the run uses is still there and answers.
    QVERIFY(host.lightOpenCmd(1));
    QVERIFY(board.state().channels[0].powered);

    // Ends the hold, after which the same disConnect that was refused above succeeds and leaves no
    // error text behind.
    host.startPolling();
    QVERIFY(host.disConnect());
    QCOMPARE(host.lastConnectError(), QString());
}

void HostControlTest::disconnectDuringWaitingCommands_waitsForOneAndDropsTheRest()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));
    silenceWhileHeld(host, board);
    // Clicks that piled up while polling was held, for a board gone silent:
    // each takes an answer timeout.
    for (int channel = 1; channel <= 4; ++channel)
        host.setChannelSwitch(channel);
    host.startPolling();
    // The request is recorded though no answer follows, so disConnect is called while host control
    // is still waiting for that answer.
    QVERIFY(testsupport::eventuallyReceived(board, "@AE01T"));
    QVERIFY(host.disConnect());
    QVERIFY(!testsupport::received(board, "@AE02T"));

    board.setFault(boardsim::Fault::None);
    QVERIFY(host.usartConnect(pathOf(board)));
    // Commands go out ahead of the reads, so by the time @AR04 is seen, a command kept from the
    // old connection would have been sent. The record is not cleared in between, so the check
    // below covers both connections.
    QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
    for (const char* dropped : {"@AE02T", "@AE03T", "@AE04T"})
        QVERIFY2(!testsupport::received(board, dropped), dropped);
}

void HostControlTest::disconnectDuringAChannelsReads_waitsForTheReadUnderWay()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));
    silenceWhileHeld(host, board);
    host.startPolling();
    QVERIFY(testsupport::eventuallyReceived(board, "@AR01"));
    QVERIFY(host.disConnect());
    // An LED board is asked for its switch states with @AB after the intensity reads. Its absence
    // shows that the pass was given up after the read under way and not played to its end.
    QVERIFY(!testsupport::received(board, "@AB"));
}

void HostControlTest::portScan_announcesEachSimulatorPortOnce()
{
    boardsim::BoardSimulator& first = startBoard(boardsim::BoardKind::Led, 4, "scan-a");
    HostControl host;
    QSignalSpy announced(&host, &HostControl::serialGather);
    // Counts the announcements of one port, as the spy gathers those of every port found, the
    // other simulator's among them.
    auto timesAnnounced = [&](const QString& port) {
        return std::count_if(announced.begin(), announced.end(), [&](const QList<QVariant>& args) {
            return args.at(0).toString() == port;
        });
    };
    host.serialInit();
    host.serialInit();
    QCOMPARE(timesAnnounced(pathOf(first)), 1L);

    boardsim::BoardSimulator& second = startBoard(boardsim::BoardKind::Laser, 4, "scan-b");
    host.serialInit();
    QCOMPARE(timesAnnounced(pathOf(second)), 1L);
    QCOMPARE(timesAnnounced(pathOf(first)), 1L);

    // A port that goes away and comes back is not announced again.
    first.hangUp();
    // A scan while the port is away gives host control the chance to forget it. Without this one,
    // the scan after the return would prove nothing.
    host.serialInit();
    first.comeBack();
    host.serialInit();
    QCOMPARE(timesAnnounced(pathOf(first)), 1L);
}

void HostControlTest::pulseSettingsOutsideTheTable_reachNotTheBoard_data()
{
    QTest::addColumn<Post>("post");
    QTest::addColumn<QString>("sent");
    // Wraps the call so that it can run later, on the host that the test makes for its row. The
    // two numbers are captured by copy because the parameters are gone by then.
    const auto pulseOn = [](int duty, int periodMs) {
        return Post([=](HostControl& h) { h.setChannelDutySwitch(1, true, duty, periodMs); });
    };
    QTest::newRow("period 0") << pulseOn(50, 0) << QString();
    QTest::newRow("period 10001") << pulseOn(50, 10001) << QString();
    QTest::newRow("duty 101") << pulseOn(101, 10) << QString();
    QTest::newRow("duty alone 101")
        << Post([](HostControl& h) { h.setChannelDuty(1, 101); }) << QString();
    // The limits themselves are allowed: periods 1 and 10000 and duty 100 go out, while 0, 10001
    // and 101 are refused.
    QTest::newRow("period 1") << pulseOn(50, 1) << QStringLiteral("@AP010001");
    // The period is padded to four digits but not cut to them: 1 becomes 0001 behind @AP01, and
    // 10000 takes five digits.
    QTest::newRow("period 10000, duty 100") << pulseOn(100, 10000) << QStringLiteral("@AP0110000");
}

void HostControlTest::pulseSettingsOutsideTheTable_reachNotTheBoard()
{
    QFETCH(Post, post);
    QFETCH(QString, sent);
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 2);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));
    board.clearRequests();
    QtMessageCapture log;
    post(host);
    // Channel 2's pulse goes out after channel 1's setting.
    host.setChannelDutySwitch(2, true, 50, 7);
    // Channel 2 serves as a marker. Commands go out in the order of posting, so once its line is
    // at the board, a line for channel 1 would be there too, and its absence can be checked
    // without a fixed wait.
    QVERIFY(testsupport::eventuallyReceived(board, "@AP020007"));
    const Lines lines = board.requests().lines();
    const bool touchedChannel1 = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("@AP01", 0) == 0 || l.rfind("@AD01", 0) == 0 || l.rfind("@AI01", 0) == 0;
    });
    if (sent.isEmpty()) {
        QVERIFY(!touchedChannel1);
        // Checked besides the record: not only was no line sent, the board's own setting is also
        // still at its starting value.
        QCOMPARE(board.state().channels[0].period, 0);
        // Refused by the board kind's table before any write, and said so.
        QCOMPARE(log.texts().filter(QStringLiteral(" is outside the board's limits")).size(), 1);
    } else {
        QVERIFY(contains(lines, sent.toStdString()));
    }
}

// Runs the tests with a QCoreApplication, which gives them an event loop without a window. The
// tests defined further down run too, since Qt Test finds them by their slot declarations and not
// by their place in the file.
QTEST_GUILESS_MAIN(HostControlTest)
#include "HostControlTest.moc"

void HostControlTest::unchangedBoard_reportsNothingAndAChangeAlone()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 4);
    HostControl host;
    PollRecorder recorder(host);
    QVERIFY(host.usartConnect(pathOf(board)));
    std::vector<PollEvent> cycle;
    for (int ch = 1; ch <= 4; ++ch) {
        cycle.push_back({Update::Current, ch, 0});
        cycle.push_back({Update::Power, ch, 0});
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorder.holdsCycle(cycle), EventuallyMs);

    // Two more whole cycles at the board, and what they queued here.
    const auto waitForTwoCycles = [&] {
        // Clearing before each wait makes it look for a new read, where the old record would
        // satisfy it at once.
        board.clearRequests();
        QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
        board.clearRequests();
        QVERIFY(testsupport::eventuallyReceived(board, "@AR04"));
        QVERIFY(testsupport::eventuallyReceived(board, "@AR01"));
        // Delivers what is still queued for this thread. Without it an empty record could merely
        // mean that nothing had been delivered yet.
        QCoreApplication::processEvents();
    };
    recorder.events.clear();
    waitForTwoCycles();
    QVERIFY(recorder.events.empty());

    boardsim::BoardState state = board.state();
    state.channels[2].intensityTenths = 420;
    board.setState(state);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.empty(), EventuallyMs);
    waitForTwoCycles();
    // 420 tenths at index 2 arrive as 42 for channel 3, and the unchanged power of that channel
    // does not come with it. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    QCOMPARE(recorder.events, (std::vector<PollEvent>{{Update::Current, 3, 42}}));
}

void HostControlTest::commandDuringACycle_goesOutAfterTheExchangeUnderWay()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 8);
    HostControl host;
    QVERIFY(host.usartConnect(pathOf(board)));
    // Slow answers (within the answer timeout), so that the command surely
    // meets the read of channel 3.
    board.setAnswerDelayMs(300);
    board.clearRequests();
    // The request is recorded on arrival while its answer is still 300 ms away, so the command
    // below is posted in the middle of this exchange.
    QVERIFY(testsupport::eventuallyReceived(board, "@AR03"));
    host.setChannelSwitch(6);
    QVERIFY(testsupport::eventuallyReceived(board, "@AE06T"));
    board.setAnswerDelayMs(0);
    const Lines lines = board.requests().lines();
    // Directly behind the read it met: the command waits neither for the read of channel 4 nor for
    // the end of the cycle.
    QCOMPARE(indexOf(lines, "@AE06T"), indexOf(lines, "@AR03") + 1);
}

void HostControlTest::pollCycle_readsEveryIntensityAndOneAnswerForAllStates_data()
{
    // The kind travels as an int, so the enum needs no metatype declaration; the test casts it
    // back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("boardType");
    // In the order the board is asked. The last entry also marks the end of a cycle when the test
    // cuts one out of the record.
    QTest::addColumn<QStringList>("statesQueries");
    QTest::newRow("LED board: one switch answer")
        << int(boardsim::BoardKind::Led) << 0 << QStringList{"@AB"};
    QTest::newRow("laser board: one power and one shutter answer")
        << int(boardsim::BoardKind::Laser) << 1 << QStringList{"@Ae", "@Ab"};
}

void HostControlTest::pollCycle_readsEveryIntensityAndOneAnswerForAllStates()
{
    QFETCH(int, kind);
    QFETCH(int, boardType);
    QFETCH(QStringList, statesQueries);
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind(kind), 8);
    HostControl host;
    host.setBoardType(boardType);
    testsupport::QueuedSignalCounter cycles(&host, &HostControl::sigPollCycleDone);
    QVERIFY(host.usartConnect(pathOf(board)));
    QTRY_VERIFY_WITH_TIMEOUT(cycles.count() >= 1, EventuallyMs);
    board.clearRequests();
    // The record is cleared at an arbitrary point of a pass, and an end of cycle from before may
    // still be queued and counted. Waiting for three more ends leaves enough for a cut pass and a
    // whole one behind it.
    const int before = cycles.count();
    QTRY_VERIFY_WITH_TIMEOUT(cycles.count() >= before + 3, EventuallyMs);
    host.disConnect();
    // One whole cycle: from the first intensity read after a cycle's last
    // states query up to the next cycle's.
    const Lines lines = board.requests().lines();
    const std::string last = statesQueries.last().toStdString();
    // The first such line may close a pass whose beginning was cleared away, so only the lines
    // after it, up to the next such line, are compared.
    const auto end = std::find(lines.begin(), lines.end(), last);
    QVERIFY(end != lines.end());
    const auto cycleEnd = std::find(end + 1, lines.end(), last);
    QVERIFY(cycleEnd != lines.end());
    QStringList cycle;
    for (auto line = end + 1; line <= cycleEnd; ++line)
        cycle.append(QString::fromStdString(*line));
    QStringList expected;
    for (int channel = 1; channel <= 8; ++channel)
        expected.append(QString::asprintf("@AR%02d", channel));
    // Compares the whole cycle, so a read too many fails as well: eight intensity reads and one
    // query make nine lines for the LED board, and two queries make ten for the laser.
    QCOMPARE(cycle, expected + statesQueries);
}

namespace {

// Counts the queued calls that reach this thread: each is one wake of the
// window's thread by another.
class QueuedCallCounter : public QObject {
public:
    // A filter on the application object sees the events of every object of this thread, so it
    // does not matter which receiver a call is queued to.
    QueuedCallCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedCallCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt delivers a queued signal or invocation as a MetaCall event; timers and other events
        // are left out of the count.
        if (event->type() == QEvent::MetaCall)
            ++count;
        // Lets the event go on to its receiver. Returning true would swallow the very updates the
        // test waits for.
        return false;
    }
};

} // namespace

void HostControlTest::pollCycle_wakesTheWindowOnceWithEveryChangeBeforeItsEnd()
{
    boardsim::BoardSimulator& board = startBoard(boardsim::BoardKind::Led, 8);
    HostControl host;
    PollRecorder recorder(host);
    std::vector<PollEvent> heardAtEnd;
    int passes = 0;
    // With the recorder as context this runs on the test thread, like the recorder's own slots, so
    // passes and heardAtEnd need no lock.
    connect(&host, &HostControl::sigPollCycleDone, &recorder,
            [&](int, const QList<int>& channelsRead) {
                ++passes;
                // Copies the record only at the end of a pass that read all eight channels. An
                // update that came after the end of its pass would be missing from the copy.
                if (channelsRead.size() == 8)
                    heardAtEnd = recorder.events;
            });
    QVERIFY(host.usartConnect(pathOf(board)));
    // The first pass tells every channel's values, so it has to be over before wakes and changes
    // are counted.
    QTRY_VERIFY_WITH_TIMEOUT(passes >= 1, EventuallyMs);

    // Every channel changes both its values at once.
    QueuedCallCounter wakes;
    // No event is processed between the making of the counter and this line, so wakes and passes
    // are counted from the same moment.
    const int passesBefore = passes;
    recorder.events.clear();
    boardsim::BoardState state = board.state();
    for (boardsim::ChannelState& channel : state.channels) {
        channel.intensityTenths = 250;
        channel.powered = true;
    }
    board.setState(state);
    // Sixteen changes, two for each of eight channels, with 250 tenths told as 25. They are
    // compared as a permutation because a change split over two passes arrives in another order.
    std::vector<PollEvent> changes;
    for (int ch = 1; ch <= 8; ++ch) {
        changes.push_back({Update::Current, ch, 25});
        changes.push_back({Update::Power, ch, 1});
    }
    // The change may meet a pass half way: the next tells the rest. Either
    // way each change comes before the end of its pass.
    QTRY_VERIFY_WITH_TIMEOUT(std::is_permutation(recorder.events.begin(), recorder.events.end(),
                                                 changes.begin(), changes.end())
                                 && heardAtEnd == recorder.events,
                             EventuallyMs);
    // Two more passes, now without changes, so that the bound below also covers passes that have
    // nothing but their end to tell.
    const int passesAfterTheChange = passes + 2;
    QTRY_VERIFY_WITH_TIMEOUT(passes >= passesAfterTheChange, EventuallyMs);
    // Ends the polling before the counts are compared. The bound leaves one wake to spare: 4
    // passes may have 5, whereas a queued call for each change would already need 16 in a single
    // pass.
    host.disConnect();
    // One queued call a pass at most (passes the window was slow to hear
    // share one), its 16 changes and its end in it.
    QVERIFY2(
        wakes.count <= passes - passesBefore + 1,
        qPrintable(
            QStringLiteral("%1 wakes for %2 passes").arg(wakes.count).arg(passes - passesBefore)));
}
