// A connected board that starts to misbehave, for every fault of the board
// simulator: host control finds it lost, says why once, and says once that
// it is back when the fault ends.
#include "Eventually.h"
#include "HostControl.h"
#include "PrivateSimulators.h"
#include "QtMessageCapture.h"
#include "QueuedSignalCounter.h"
#include "Reconnector.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <functional>

using testsupport::EventuallyMs;

// QTest::addColumn and QFETCH carry their values in a QVariant, which needs these declarations at
// global scope. The function type is spelled out because its alias comes later; being the same
// type, the alias is covered too.
Q_DECLARE_METATYPE(boardsim::BoardKind)
Q_DECLARE_METATYPE(std::function<void(boardsim::BoardSimulator&, bool)>)

namespace {

using Misbehaviour = std::function<void(boardsim::BoardSimulator&, bool)>;

// Turns a fault into a switch the data rows can hold: on sets it, off goes back to Fault::None.
// The fault is captured by value, as the switch is used long after this call has returned.
Misbehaviour fault(boardsim::Fault fault)
{
    return [fault](boardsim::BoardSimulator& board, bool on) {
        board.setFault(on ? fault : boardsim::Fault::None);
    };
}

// Off sets the delay back to 0, so the mended board answers without any wait.
Misbehaviour lateMs(int delayMs)
{
    return [delayMs](boardsim::BoardSimulator& board, bool on) {
        board.setAnswerDelayMs(on ? delayMs : 0);
    };
}

// Needs no captured value: on and off are two different calls on the board rather than one
// setting.
Misbehaviour hangUp()
{
    return [](boardsim::BoardSimulator& board, bool on) {
        if (on)
            board.hangUp();
        else
            board.comeBack();
    };
}

} // namespace

class LostBoardTest : public QObject {
    Q_OBJECT
private slots:
    // A failure here keeps Qt Test from running the tests at all, since none can do without its
    // simulator.
    void initTestCase() { QVERIFY(m_simulators.isValid()); }
    // Qt Test calls this after each test function and each data row, failed ones included. By then
    // the row's HostControl, a local, is gone, and the next row starts a board of its own.
    void cleanup() { m_simulators.stopAll(); }

    void misbehavingBoard_isLostWithItsCauseAndComesBackOnce_data();
    void misbehavingBoard_isLostWithItsCauseAndComesBackOnce();
    void slowButHealthyBoard_staysConnected();
    void boardAwayForSeveralAttempts_isLoggedOnceLostAndOnceBack();
    void longOutage_isSummedUpEveryIntervalWithTheAttemptsAndTheLastCause();
    void commandsGivenAroundALoss_neverReachTheBoardBackAndAreSaidOnce_data();
    void commandsGivenAroundALoss_neverReachTheBoardBackAndAreSaidOnce();

private:
    testsupport::PrivateSimulators m_simulators;
};

void LostBoardTest::misbehavingBoard_isLostWithItsCauseAndComesBackOnce_data()
{
    QTest::addColumn<boardsim::BoardKind>("kind");
    QTest::addColumn<Misbehaviour>("misbehave");
    QTest::addColumn<QString>("cause");
    const boardsim::BoardKind led = boardsim::BoardKind::Led;
    const boardsim::BoardKind laser = boardsim::BoardKind::Laser;
    // The cause is looked for as a part of the lost line, so a row may give just the piece that
    // matters. The text for dropAck stops right after the opening quote and the @ for that reason.
    const QString timeout = QStringLiteral("no complete answer within 500 ms");
    QTest::newRow("silent") << led << fault(boardsim::Fault::Silent) << timeout;
    // The doubled backslashes stand for single ones in the log line: unprintable bytes are
    // expected there as readable escapes, not raw.
    QTest::newRow("garbage") << led << fault(boardsim::Fault::Garbage)
                             << QStringLiteral("unexpected answer \"\\x01\\xFE#?garbage\\x7F\"");
    QTest::newRow("dropAck") << led << fault(boardsim::Fault::DropAck)
                             << QStringLiteral("incomplete answer \"@");
    QTest::newRow("halfLine") << led << fault(boardsim::Fault::HalfLine) << timeout;
    QTest::newRow("overlongLine") << led << fault(boardsim::Fault::OverlongLine)
                                  << QStringLiteral("longer than 1023 characters");
    // 700 ms outlasts the 500 ms of the timeout cause. The row asks only for "answer", a word that
    // the timeout, unexpected and incomplete causes above all contain.
    QTest::newRow("late700") << led << lateMs(700) << QStringLiteral("answer");
    QTest::newRow("hangUp") << led << hangUp() << QStringLiteral("hung up");
    QTest::newRow("laserSilent") << laser << fault(boardsim::Fault::Silent) << timeout;
    QTest::newRow("laserGarbage") << laser << fault(boardsim::Fault::Garbage)
                                  << QStringLiteral("unexpected answer");
}

void LostBoardTest::misbehavingBoard_isLostWithItsCauseAndComesBackOnce()
{
    QFETCH(boardsim::BoardKind, kind);
    QFETCH(Misbehaviour, misbehave);
    QFETCH(QString, cause);
    boardsim::BoardSimulator& board = m_simulators.start(kind, 8);
    HostControl host;
    // The type goes in as a number, 0 for Led and 1 for Laser, and before the connect.
    host.setBoardType(kind == boardsim::BoardKind::Led ? 0 : 1);
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    testsupport::QueuedSignalCounter powerStates(&host, &HostControl::sigUpdatePowerState);
    const QString port = QString::fromStdString(board.linkPath());
    QVERIFY(host.usartConnect(port));
    // Waits for as many power states as the 8 given to start, so that the board was being read
    // normally before it misbehaves.
    QVERIFY(testsupport::eventually([&] { return powerStates.count() >= 8; }));

    // Switches the misbehaviour, waits for the connect flag that follows and
    // gives the time that took; -1 when no such flag came.
    const auto msUntilFlag = [&](bool misbehaving) -> qint64 {
        QElapsedTimer since;
        since.start();
        misbehave(board, misbehaving);
        // The spy counts from the start of the test, so the total is 1 after the loss and 2 after
        // the return. This holds only if the lambda is called once with true and then once with
        // false.
        const int flags = misbehaving ? 1 : 2;
        if (!testsupport::eventually([&] { return connectFlags.count() == flags; }))
            return -1;
        // The flag's second argument tells whether the board is connected, so it must be the
        // opposite of misbehaving. A flag the wrong way round gives -1, just like none at all.
        return connectFlags.last().at(1).toBool() != misbehaving ? since.elapsed() : -1;
    };
    qint64 noticedMs = 0;
    qint64 recoveredMs = 0;
    QStringList lostLines;
    QStringList backLines;
    {
        // The capture starts after the connect and ends with this block, so the lists hold only
        // what was said around the loss and the return. They are declared outside to outlive it.
        QtMessageCapture log;
        noticedMs = msUntilFlag(true);
        QVERIFY(noticedMs >= 0);
        recoveredMs = msUntilFlag(false);
        QVERIFY(recoveredMs >= 0);
        // Gathered after the recovery, so a second lost line written at any time during the outage
        // would be counted too.
        lostLines = log.texts().filter(QStringLiteral("Board on ") + port + " lost: ");
        backLines = log.texts().filter(QStringLiteral("Board on ") + port + " back after ");
    }
    // Figures for the record; a loaded machine moves them, so nothing asserts them.
    std::fprintf(stderr,
                 "lost board | %s | noticed after %lld ms | back %lld ms after the mend | %s\n",
                 QTest::currentDataTag(), static_cast<long long>(noticedMs),
                 static_cast<long long>(recoveredMs),
                 lostLines.isEmpty() ? "" : qPrintable(lostLines.first()));
    QCOMPARE(lostLines.size(), 1);
    // first() needs a list that is not empty; the size check above ensures that, as QCOMPARE
    // leaves the function on a mismatch.
    QVERIFY2(lostLines.first().contains(cause), qPrintable(lostLines.first()));
    QCOMPARE(backLines.size(), 1);
}

void LostBoardTest::slowButHealthyBoard_staysConnected()
{
    boardsim::BoardSimulator& board = m_simulators.start(boardsim::BoardKind::Led, 4);
    HostControl host;
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    testsupport::QueuedSignalCounter cycles(&host, &HostControl::sigPollCycleDone);
    QVERIFY(host.usartConnect(QString::fromStdString(board.linkPath())));
    // 300 ms is late but within the 500 ms a complete answer may take, so no read should fail.
    board.setAnswerDelayMs(300);
    // Beyond a whole cycle in which every read was answered late; polling
    // reports only changes, so the finished cycles are counted.
    const int before = cycles.count();
    // Two more cycles, because one already under way when the delay was set may finish first with
    // some of its answers given quickly.
    QVERIFY(testsupport::eventually([&] { return cycles.count() >= before + 2; }));
    // The spy was attached before the connect, so this also checks that a first connect raises no
    // flag.
    QCOMPARE(connectFlags.count(), 0);
}

// The attempts between are the reconnector's business: debug lines only.
void LostBoardTest::boardAwayForSeveralAttempts_isLoggedOnceLostAndOnceBack()
{
    boardsim::BoardSimulator& board = m_simulators.start(boardsim::BoardKind::Led, 4);
    HostControl host;
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QVERIFY(host.usartConnect(QString::fromStdString(board.linkPath())));
    QtMessageCapture log;
    board.setFault(boardsim::Fault::Silent);
    QVERIFY(testsupport::eventually([&] { return connectFlags.count() == 1; }));
    // Drops the requests sent before the loss was told, so that the handshake of the first connect
    // is not counted as an attempt.
    board.clearRequests();
    // Each attempt begins with the handshake; three failed ones.
    const auto handshakes = [&] {
        const std::vector<std::string> lines = board.requests().lines();
        return std::count(lines.begin(), lines.end(), std::string("@ "));
    };
    // Several attempts with pauses between them take longer than a single event, hence three times
    // the usual wait.
    QVERIFY(QTest::qWaitFor([&] { return handshakes() >= 3; }, 3 * testsupport::EventuallyMs));
    board.setFault(boardsim::Fault::None);
    QVERIFY(testsupport::eventually([&] { return connectFlags.count() == 2; }));

    // Once lost, once back; from the first attempt to the board's return
    // (the lines of the reads that lost it may come in a little later) only
    // the back line.
    QStringList aboveDebug;
    // Turns true at the first reconnect line and stays so. Lines above debug are gathered from
    // there on, which leaves out the lost line itself.
    bool attempting = false;
    for (const QtMessageCapture::Line& line : log.lines()) {
        attempting = attempting || line.text.startsWith(QStringLiteral("reconnecting to"));
        if (line.type != QtDebugMsg && attempting)
            aboveDebug << line.text;
        // Tested after the line was gathered, so the back line is the one entry expected in the
        // list; whatever follows it is not judged.
        if (line.text.contains(QStringLiteral(" back after ")))
            break;
    }
    // Counted over the whole log, not just the stretch from the first attempt to the return.
    QCOMPARE(log.texts().filter(QStringLiteral(" lost: ")).size(), 1);
    QVERIFY2(aboveDebug.size() == 1 && aboveDebug.first().contains(" back after "),
             qPrintable(aboveDebug.join(QLatin1Char('\n'))));
}

void LostBoardTest::longOutage_isSummedUpEveryIntervalWithTheAttemptsAndTheLastCause()
{
    // Declared before the reconnector because its callback refers to them: they must outlive it.
    int attempts = 0;
    bool boardBack = false;
    const int summaryIntervalMs = 3000;
    Reconnector reconnector(
        [&]() -> std::optional<QString> {
            // An attempt gives nullopt when the board is back, else the cause of its failure.
            // Numbering the causes lets the test tell which attempt a summary took its last cause
            // from.
            ++attempts;
            if (boardBack)
                return std::nullopt;
            return QStringLiteral("cause %1").arg(attempts);
        },
        [] { return false; }, nullptr, summaryIntervalMs);
    QSignalSpy back(&reconnector, &Reconnector::boardBack);
    QtMessageCapture log;
    reconnector.boardLost(QStringLiteral("ttyX"));
    const auto summaries = [&] {
        QStringList said;
        for (const QtMessageCapture::Line& line : log.lines())
            if (line.type != QtDebugMsg && line.text.startsWith(QStringLiteral("仍在重新连接")))
                said << line.text;
        return said;
    };
    QVERIFY(QTest::qWaitFor([&] { return !summaries().isEmpty(); }, 3 * testsupport::EventuallyMs));
    boardBack = true;
    QVERIFY(testsupport::eventually([&] { return back.count() == 1; }));
    // One a summary interval: the first after at least two attempts of two seconds.
    const QStringList said = summaries();
    QCOMPARE(said.size(), 1);
    // Takes what follows the full-width colon, then its first word: "2 次尝试，…" gives 2. Text that
    // is no number gives 0 and fails the next check.
    const int summed =
        said.first().section(QStringLiteral("："), 1).section(QLatin1Char(' '), 0, 0).toInt();
    // Fewer than all attempts, since at least the successful one came after the summary.
    QVERIFY2(summed >= 2 && summed < attempts, qPrintable(said.first()));
    // Both places are filled with the same number, so the last cause must be that of the last
    // attempt counted: with 2 attempts, "cause 2".
    QCOMPARE(said.first(),
             QStringLiteral("仍在重新连接：%1 次尝试，最后原因 cause %1").arg(summed));
}

void LostBoardTest::commandsGivenAroundALoss_neverReachTheBoardBackAndAreSaidOnce_data()
{
    QTest::addColumn<Misbehaviour>("misbehave");
    // Given while the read that will be judged the loss is under way, or
    // after the window was told of the loss.
    QTest::addColumn<bool>("afterTheLossIsTold");
    // A silent board is found lost only after its reads time out, which leaves time to give
    // commands while a read still waits.
    QTest::newRow("silent, during the last read") << fault(boardsim::Fault::Silent) << false;
    QTest::newRow("overlong line, after the loss") << fault(boardsim::Fault::OverlongLine) << true;
    QTest::newRow("unplugged, after the loss") << hangUp() << true;
}

void LostBoardTest::commandsGivenAroundALoss_neverReachTheBoardBackAndAreSaidOnce()
{
    QFETCH(Misbehaviour, misbehave);
    QFETCH(bool, afterTheLossIsTold);
    boardsim::BoardSimulator& board = m_simulators.start(boardsim::BoardKind::Led, 4);
    HostControl host;
    QSignalSpy connectFlags(&host, &HostControl::sigConnectFlag);
    QSignalSpy dropNotices(&host, &HostControl::sigCommandsDropped);
    testsupport::QueuedSignalCounter cycles(&host, &HostControl::sigPollCycleDone);
    QVERIFY(host.usartConnect(QString::fromStdString(board.linkPath())));
    QVERIFY(testsupport::eventually([&] { return cycles.count() >= 1; }));
    // A copy taken before the board misbehaves, as the measure for its state after the return.
    const boardsim::BoardState before = board.state();

    QtMessageCapture log;
    // Makes the wait for two requests count from here. By LossJudge's cases one failure is no loss
    // but two in a row are, so the second unanswered read is the one to catch.
    board.clearRequests();
    misbehave(board, true);
    if (afterTheLossIsTold)
        QVERIFY(testsupport::eventually([&] { return connectFlags.count() == 1; }));
    else
        QVERIFY(testsupport::eventually([&] { return board.requests().lines().size() >= 2; }));
    // Two commands, the 2 of the notice expected below. Channel 3 is channels[2] in the board's
    // state, which counts from zero.
    host.setChannelSwitch(3);
    host.setChannelValue(3, 42.0);
    QVERIFY(testsupport::eventually([&] { return connectFlags.count() == 1; }));
    misbehave(board, false);
    QVERIFY(testsupport::eventually([&] { return connectFlags.count() == 2; }));
    // A further finished cycle gives a command wrongly kept over the loss time to reach the board
    // before its state is compared.
    const int cyclesBack = cycles.count();
    QVERIFY(testsupport::eventually([&] { return cycles.count() > cyclesBack; }));

    // The board got back has channel 3 as it was before the loss.
    QCOMPARE(board.state().channels[2].powered, before.channels[2].powered);
    QCOMPARE(board.state().channels[2].intensityTenths, before.channels[2].intensityTenths);
    // Both said in one notice; one a slow machine let go out to the silent
    // board before the loss is no command kept.
    const QStringList said = log.texts().filter(QStringLiteral("条命令：板卡断开"));
    QVERIFY2(said.size() <= 1, qPrintable(said.join(" | ")));
    // The signal and the log line go together: one of each, or neither if both commands went out
    // before the loss.
    QCOMPARE(dropNotices.count(), said.size());
    // Only here is the number certain, since both commands were given when the loss was already
    // known.
    if (afterTheLossIsTold)
        QCOMPARE(said, QStringList{QStringLiteral("未执行 2 条命令：板卡断开")});
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LostBoardTest)
#include "LostBoardTest.moc"
