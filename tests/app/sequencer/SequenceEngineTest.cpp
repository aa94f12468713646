// The run engine with the real host control object, log model and run-line
// model: without a board for the run's bookkeeping, and against the board
// simulator through the real core and modules for what reaches the board.
#include "Eventually.h"
#include "PrivateSimulators.h"
#include "QtMessageCapture.h"
#include "QueuedSignalCounter.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

#include "HostControl.h"
#include "LoggerMode.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The longest any wait here may take. The waits return as soon as their condition holds, so a
// large value slows down failing tests but not passing ones.
constexpr int eventuallyMs = testsupport::EventuallyMs;

// One row of a test sequence, with both times in whole seconds. The wait stands before the on-time
// here, while addChannelSeq() takes them the other way round; addSequence() does the swap. So {4,
// true, 1, 0} means channel 4, on after one second and off again at once.
struct Step {
    int channel;
    bool bUse;
    int waitTime;
    int runTime;
};

// The engine's signals as they reach the GUI thread, in that order.
class RunRecorder : public QObject {
public:
    // The recorder is the context object of each connection, so a signal emitted on one of the
    // engine's threads is queued and its lambda runs on the recorder's thread. That is why the
    // lists need no lock, and why they grow only while the test handles events.
    explicit RunRecorder(sequenceThread& engine)
    {
        // Index -1 isn't a sequence: it is how the engine tells that the run is over.
        connect(&engine, &sequenceThread::sigCurrentSeqIndex, this, [this](int index) {
            events.append(QStringLiteral("index:%1").arg(index));
            if (index == -1)
                endedAt = std::chrono::steady_clock::now();
        });
        connect(&engine, &sequenceThread::sigUpdateProgress, this,
                [this](int value) { events.append(QStringLiteral("progress:%1").arg(value)); });
        connect(&engine, &sequenceThread::sigSetRunningState, this, [this](bool state) {
            events.append(state ? QStringLiteral("running") : QStringLiteral("idle"));
        });
        connect(&engine, &sequenceThread::sigRunEnded, this, [this](const RunEnd& end) {
            QStringList channels;
            for (int channel : end.switchedOff)
                channels.append(QString::number(channel));
            // The channels keep the order in which the engine lists them and aren't sorted, as in
            // "switch_failed:1,3,2". An end that switched nothing off leaves the part after the
            // colon empty, as in "completed:".
            ends.append(runEndReasonName(end.reason) + QLatin1Char(':') + channels.join(','));
        });
    }

    // Stays true once a run has ended, until events is cleared. A test that starts a second run on
    // the same recorder has to clear the list first, or its wait would end at once.
    bool ended() const { return events.contains(QStringLiteral("index:-1")); }

    QStringList events;
    // "reason:switched-off channels" of each end told.
    QStringList ends;
    std::chrono::steady_clock::time_point endedAt;
};

// What the channel panels hear from the host control object, in order. The
// run's end is marked, so that what the polling resumed after it reports
// can be told apart.
class PanelRecorder : public QObject {
public:
    // Reports are kept from construction on, so a test chooses by the place of this object whether
    // it hears what came before the start. Like RunRecorder it receives on its own thread, and
    // only while events are handled.
    PanelRecorder(HostControl& host, sequenceThread& engine)
    {
        connect(&host, &HostControl::sigUpdateCurrentValue, this,
                [this](int channel, double value) {
                    m_reports.append({channel, QStringLiteral("value:%1").arg(value)});
                });
        connect(&host, &HostControl::sigUpdatePowerState, this, [this](int channel, bool on) {
            m_reports.append({channel, on ? QStringLiteral("on") : QStringLiteral("off")});
        });
        // The end mark is stored under channel 0, which no panel has, in the same list as the
        // reports, so its place in the list shows what came before it.
        connect(&engine, &sequenceThread::sigCurrentSeqIndex, this, [this](int index) {
            if (index == -1)
                m_reports.append({0, QStringLiteral("end")});
        });
    }

    // The reports of one channel up to the first end mark. While the run is still going there is
    // no mark yet and everything heard so far is returned, so tests can poll this during a run. A
    // channel with "value:15", "on", the end and a later "off" gives the first two.
    QStringList duringRun(int channel) const
    {
        QStringList reports;
        for (const auto& [reportChannel, report] : m_reports) {
            if (report == QLatin1String("end"))
                break;
            if (reportChannel == channel)
                reports.append(report);
        }
        return reports;
    }

private:
    QVector<QPair<int, QString>> m_reports;
};

// Holds the board's answer to one request line until the test lets it go,
// as a slow board would; at most eventuallyMs, so that a failing test ends.
class AnswerGate {
public:
    // The line is compared whole, so "@AE01T" holds neither "@AE01F" nor a request that merely
    // begins alike.
    explicit AnswerGate(std::string line) : m_line(std::move(line)) {}

    // On the board's thread, before it answers.
    void hold(const boardsim::LoggedRequest& request)
    {
        // Compared without the mutex: m_line is const, and the board's other requests pass through
        // without waiting for the lock.
        if (request.line != m_line)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_holding = true;
        // The wait gives up the mutex, so holding() and open() can take it meanwhile. The
        // predicate covers spurious wake-ups and a gate opened before the request came, in which
        // case the answer isn't delayed at all.
        m_opened.wait_for(lock, std::chrono::milliseconds(eventuallyMs), [this] { return m_open; });
    }

    // Tells that the line has reached the board. It isn't taken back when the gate opens, so it
    // means "has been held", not "is being held now".
    bool holding() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_holding;
    }

    // The flag is set under the mutex, so the board's thread can't miss the notification between
    // its check and its sleep. The gate stays open afterwards: a repeat of the line is answered at
    // once.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    const std::string m_line;
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_holding = false;
    bool m_open = false;
};

// When the board first received exactly this line, or nullopt if it hasn't. Later repeats aren't
// seen, so a test that sends a line twice can't time the second one with this.
std::optional<std::chrono::steady_clock::time_point>
receivedAt(const boardsim::BoardSimulator& board, const std::string& line)
{
    for (const boardsim::LoggedRequest& request : board.requests().entries()) {
        if (request.line == line)
            return request.receivedAt;
    }
    return std::nullopt;
}

using testsupport::received;

// The cast cuts off the fraction, so 999.9 ms counts as 999 and a check for at least 1000 needs
// the full second. The result is negative when the second time is the earlier one.
qint64 msBetween(std::chrono::steady_clock::time_point from,
                 std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

} // namespace

// Each test gets its own host control object, log, run model, engine and recorder from init(),
// with no board connected. A test that needs one calls connectBoard(), or starts a simulator
// itself for other options, then fills the store, starts the run and waits for the recorder to
// hear its end. The engine sends from threads of its own while its signals wait for this thread's
// event loop, so tests read the board's request log for what was sent and the recorders for what
// was told.
class SequenceEngineTest : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, Qt Test runs none of the test functions, so they needn't check the
    // simulators themselves.
    void initTestCase() { QVERIFY(m_simulators.isValid()); }

    // The engine gets plain pointers to the three objects made before it, and the recorder
    // connects to the engine, so it comes last. Nothing is sent yet, as no port is open.
    void init()
    {
        m_host = std::make_unique<HostControl>();
        m_log = std::make_unique<LoggerMode>();
        m_runModel = std::make_unique<SequenceRunModel>();
        m_engine = std::make_unique<sequenceThread>();
        m_engine->setDeviceControl(m_host.get());
        m_engine->setSequenceRunModel(m_runModel.get());
        m_engine->setLogMode(m_log.get());
        m_recorder = std::make_unique<RunRecorder>(*m_engine);
    }

    // Takes things down in the reverse of init(): the recorder and the engine go before the
    // objects the engine points to, and the simulators stop once the host control object has let
    // go of the port. A test may already have reset some of these, as resetting an empty pointer
    // does nothing.
    void cleanup()
    {
        m_recorder.reset();
        m_engine.reset();
        m_runModel.reset();
        m_log.reset();
        m_host.reset();
        m_simulators.stopAll();
        // It pointed at a simulator that stopAll() has just ended.
        m_board = nullptr;
    }

    void emptyStore_startsNothing()
    {
        m_engine->sequenceStart();
        // Time for queued signals to arrive; without it the list would be empty even if the engine
        // had emitted something from another thread.
        QTest::qWait(50);
        QVERIFY(m_recorder->events.isEmpty());
        QVERIFY(!m_engine->runEngine().isRunning());
        QCOMPARE(m_recorder->ends, QStringList{"refused:"});
    }

    void withoutHostControl_runDoesNotStart()
    {
        sequenceThread engine;
        RunRecorder recorder(engine);
        // Adds a sequence without steps, so that the store isn't empty and the missing host
        // control object is the reason for the refusal.
        engine.addSeq();
        QtMessageCapture messages;
        engine.sequenceStart();
        QTest::qWait(50);
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(messages.countStartingWith(QStringLiteral("sequenceStart: no host control")), 1);
    }

    // Progress is told at the start of each sequence as the share already done, rounded down: 0,
    // 33 and 66 for three sequences, then 100 at the end. The sequence without steps and the one
    // whose only step is unused still get their index and both running states, so the indexes stay
    // in line with the rows of the model.
    void threeSequences_reportIndexProgressAndRunningStateInOrder()
    {
        QVERIFY(connectBoard());
        addSequence({});
        addSequence({{1, false, 0, 0}});
        addSequence({{1, false, 5, 5}, {2, true, 0, 0}});
        QSignalSpy modelIndex(m_runModel.get(), &SequenceRunModel::sigSetCurrentIndex);
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events,
                 (QStringList{"index:0", "progress:0", "running", "idle", "index:1", "progress:33",
                              "running", "idle", "index:2", "progress:66", "running", "idle",
                              "index:-1", "progress:100"}));
        QCOMPARE(m_recorder->ends, QStringList{"completed:"});
        // Three sequence indexes and the closing -1.
        QCOMPARE(modelIndex.count(), 4);
        QCOMPARE(modelIndex.last().at(0).toInt(), -1);
    }

    void loopRun_startsOverAtZeroUntilStopped()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 0}});
        addSequence({});
        m_engine->setLoopRun(true);
        m_engine->sequenceStart();
        // The third "index:0" means that the run has wrapped round twice, past the second
        // sequence, which has no steps.
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->events.count(QStringLiteral("index:0")) >= 3,
                                 eventuallyMs);
        QVERIFY(!m_recorder->ended());
        // A wrap goes straight back to index 0 and isn't told as a finished run, so 100 is missing
        // for as long as the loop goes on.
        QVERIFY(!m_recorder->events.contains(QStringLiteral("progress:100")));
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        const QStringList tail = m_recorder->events.mid(m_recorder->events.size() - 3);
        // A stopped run closes the sequence it is in with "idle" and then sets the progress back
        // to 0, where a completed one tells 100.
        QCOMPARE(tail, (QStringList{"idle", "index:-1", "progress:0"}));
    }

    void loopSwitchedOffDuringRun_endsAfterTheLastSequence()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 0}});
        m_engine->setLoopRun(true);
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->events.count(QStringLiteral("index:0")) >= 2,
                                 eventuallyMs);
        // The engine looks at the flag again during the run, so clearing it works like a request
        // to finish: the current pass is carried out and the end is told with 100, not with a
        // stop's 0.
        m_engine->setLoopRun(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.last(), QStringLiteral("progress:100"));
    }

    void stopRightAfterStart_endsTheRun()
    {
        QVERIFY(connectBoard());
        // The step waits 30 seconds before its switch-on, so the stop finds nothing lit and the
        // log gets a single line, without the list of channels a stop otherwise adds.
        addSequence({{1, true, 30, 30}});
        m_engine->sequenceStart();
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.last(), QStringLiteral("progress:0"));
        // Only the end: nothing was switched.
        QCOMPARE(m_log->rowCount(), 1);
        QVERIFY2(isRunLogLine(logLine(0), QStringLiteral("运行已由操作员停止")),
                 qPrintable(logLine(0)));
    }

    void startWhileRunning_isRefused()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 30, 30}});
        m_engine->sequenceStart();
        // Installed after the first start, so that it counts only what the second one writes.
        QtMessageCapture messages;
        m_engine->sequenceStart();
        QCOMPARE(messages.countStartingWith(QStringLiteral("sequenceStart: a run is active")), 1);
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.count(QStringLiteral("index:0")), 1);
        // One end for two starts: unlike the other refusals, a start during a run tells no
        // "refused:", which listeners could take for the end of the run still going.
        QCOMPARE(m_recorder->ends, QStringList{"stopped:"});
    }

    void destroyedDuringRun_joinsItsThreads()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 30}});
        m_engine->sequenceStart();
        // The first log line is the switch-on, so the engine is destroyed in the middle of the
        // 30-second on-time. The case has no check after that: it passes by returning, which needs
        // the destructor to wake its waiting thread.
        QTRY_VERIFY_WITH_TIMEOUT(m_log->rowCount() == 1, eventuallyMs);
        m_recorder.reset();
        m_engine.reset();
    }

    // With no run active the call returns without telling an end, so a caller needn't ask first
    // whether one is running.
    void stopAndWaitWhileIdle_doesNothing()
    {
        addSequence({{1, true, 0, 30}});
        m_engine->sequenceStopAndWait();
        QTest::qWait(50);
        QVERIFY(m_recorder->events.isEmpty());
    }

    void stopAndWaitDuringRun_endsTheRunBeforeItReturns()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE01T"), eventuallyMs);
        m_engine->sequenceStopAndWait();
        QVERIFY(!m_engine->runEngine().isRunning());
        // Checked directly after the call, without handling events in between: the closing signals
        // have already been delivered when sequenceStopAndWait() returns, and polling is on again.
        QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 3),
                 (QStringList{"idle", "index:-1", "progress:0"}));
        QVERIFY(m_host->polling());
        // As at the window's closing: the host control object goes first.
        m_host.reset();
        // The opposite order to cleanup(): the engine outlives the host control object here, and
        // the wait handles what is still queued in that state before the engine goes too.
        QTest::qWait(50);
        m_recorder.reset();
        m_engine.reset();
    }

    void afterStopAndWait_nextRunEndsNormally()
    {
        QVERIFY(connectBoard());
        addSequence({{1, false, 0, 0}});
        addSequence({{1, true, 30, 30}});
        m_engine->sequenceStart();
        // Stops the first run in its second sequence, during the 30-second wait, so that it has
        // told an index other than 0 and has work left.
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->events.contains(QStringLiteral("index:1")),
                                 eventuallyMs);
        m_engine->sequenceStopAndWait();
        // Needed for two reasons: ended() would still be true from the first run, and the exact
        // list below would otherwise start with that run's events.
        m_recorder->events.clear();
        m_engine->clearSeq();
        addSequence({{2, true, 0, 0}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        // A late signal of the stopped run, such as a second "index:-1", would arrive in this time
        // and show up as an extra entry.
        QTest::qWait(50);
        QCOMPARE(
            m_recorder->events,
            (QStringList{"index:0", "progress:0", "running", "idle", "index:-1", "progress:100"}));
    }

    // Each step's wait counts from the start of the sequence, not from the end of the step before.
    // Channel 2 goes on at 0 s and off at 1 s, channel 4 goes on and off at 1 s, and channel 3 is
    // unused and gets no request. The log therefore has four switches, the summary and the end:
    // six lines, with "2 steps" in the summary because the unused one isn't counted.
    void usedChannel_switchesOnAfterItsWaitAndOffAfterItsOnTime()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        addSequence({{2, true, 0, 1}, {3, false, 0, 0}, {4, true, 1, 0}});
        // Taken before the start, so it is earlier than the run's own zero point and the checks
        // for at least 1000 ms can't fail through that difference.
        const auto startedAt = std::chrono::steady_clock::now();
        m_engine->sequenceStart();
        // Polling is halted now; what the panels hear next is the run's.
        PanelRecorder panels(*m_host, *m_engine);
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);

        const auto on2 = receivedAt(board, "@AE02T");
        const auto off2 = receivedAt(board, "@AE02F");
        const auto on4 = receivedAt(board, "@AE04T");
        QVERIFY(on2 && off2 && on4 && received(board, "@AE04F"));
        QVERIFY(msBetween(startedAt, *off2) >= 1000);
        QVERIFY(msBetween(startedAt, *on4) >= 1000);
        QVERIFY(msBetween(*on2, *off2) < 5000);
        QVERIFY(!received(board, "@AE03T") && !received(board, "@AE03F"));
        // The simulator's channels count from 0, so index 1 is channel 2. The same shift applies
        // wherever channels[] is used here.
        QVERIFY(!board.state().channels[1].powered);

        QCOMPARE(m_log->rowCount(), 6);
        const QString firstLine = logLine(0);
        QVERIFY2(isRunLogLine(firstLine, QStringLiteral("Channel:2 open, current value:15")),
                 qPrintable(firstLine));
        // Each switch says when it was planned; those due together keep the
        // file's order, a step's switch-on before its switch-off.
        QStringList planned;
        for (int row = 0; row < 4; ++row)
            planned.append(plannedOffset(logLine(row)));
        QCOMPARE(planned, (QStringList{"+0.000", "+1.000", "+1.000", "+1.000"}));
        QVERIFY2(isRunLogLine(logLine(2), QStringLiteral("Channel:4 open, current value:15")),
                 qPrintable(logLine(2)));
        QVERIFY2(logLine(4).contains(QRegularExpression(
                     QStringLiteral(" : Sequence seq0 done: 2 steps carried out, lateness median "
                                    "\\d+\\.\\d ms, largest \\d+\\.\\d ms$"))),
                 qPrintable(logLine(4)));
        QVERIFY2(isRunLogLine(logLine(5), QStringLiteral("运行完成")), qPrintable(logLine(5)));
        // Each panel hears its intensity and both switches exactly once, in that order, though
        // polling is halted and the run itself is the source.
        for (int channel : {2, 4})
            QCOMPARE(panels.duringRun(channel), (QStringList{"value:15", "on", "off"}));
        QVERIFY(panels.duringRun(3).isEmpty());
    }

    void usedChannel_getsItsIntensityJustBeforeItsSwitchOn()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        addSequence({{3, true, 0, 0}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        // The request carries the channel in two digits and the intensity in tenths of a percent
        // in four: channel 03 at 0150 is 15.0 %.
        const auto intensity = receivedAt(board, "@AW030150");
        const auto on = receivedAt(board, "@AE03T");
        QVERIFY(intensity && on);
        // Equal times are allowed, as two quick exchanges can fall on the same clock reading.
        QVERIFY(*intensity <= *on);
        QCOMPARE(board.state().channels[2].intensityTenths, 150);
    }

    // Switches due at the same moment become a single request when they cover every channel of the
    // board, in the form its type understands. With one channel of eight left out there is a
    // request for each: seven switch-ons in channel order, then seven switch-offs.
    void stepsDueTogether_haveTheirIntensitiesWrittenBeforeTheirDueTime_data()
    {
        QTest::addColumn<int>("boardType");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("switches");
        QStringList eachOn, eachOff;
        for (int channel = 1; channel <= 7; ++channel) {
            eachOn.append(QString::asprintf("@AE%02dT", channel));
            eachOff.append(QString::asprintf("@AE%02dF", channel));
        }
        QTest::newRow("LED board, every channel: one request each way")
            << 0 << 8 << QStringList{"@AEFFT", "@AEFFF"};
        QTest::newRow("laser board, every channel: its own all-channel request")
            << 1 << 8 << QStringList{"@AE-1T", "@AE-1F"};
        QTest::newRow("LED board, all but one channel: a request each")
            << 0 << 7 << eachOn + eachOff;
    }

    void stepsDueTogether_haveTheirIntensitiesWrittenBeforeTheirDueTime()
    {
        QFETCH(int, boardType);
        QFETCH(int, channels);
        QFETCH(QStringList, switches);
        boardsim::SimulatorOptions options;
        // The simulator's kind and the host's board type are set separately and have to agree: 0
        // is the LED board, 1 the laser board.
        options.board = boardType == 0 ? boardsim::BoardKind::Led : boardsim::BoardKind::Laser;
        m_board = &m_simulators.start(std::move(options));
        m_host->setBoardType(boardType);
        QVERIFY(m_host->usartConnect(QString::fromStdString(m_board->linkPath())));
        // The second before the switches are due leaves time to write all the intensities ahead.
        // An engine that wrote each one just before its switch-on would send them after the due
        // time and fail below.
        const qint64 waitMs = 1000;
        // Each channel gets an intensity of its own, 10 plus its number, so that a value sent to
        // the wrong channel shows. Channel 3 gets 13 %, which is "@AW030130".
        for (int channel = 1; channel <= channels; ++channel)
            m_engine->addChannelSeqMs(QStringLiteral("burst"), channel, true, 10.0f + channel, 500,
                                      waitMs);
        m_engine->addSeq();
        PanelRecorder panels(*m_host, *m_engine);
        const auto startedAt = std::chrono::steady_clock::now();
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);

        // The run's timeline starts after startedAt, so this is before the due time.
        const auto dueBefore = startedAt + std::chrono::milliseconds(waitMs);
        QStringList switchLines;
        std::optional<std::chrono::steady_clock::time_point> firstSwitchAt;
        for (const boardsim::LoggedRequest& request : m_board->requests().entries()) {
            // Leaves out what was sent before the run, and the requests that aren't switches, such
            // as intensities and read-backs.
            if (request.receivedAt < startedAt || request.line.rfind("@AE", 0) != 0)
                continue;
            switchLines.append(QString::fromStdString(request.line));
            if (!firstSwitchAt)
                firstSwitchAt = request.receivedAt;
        }
        QCOMPARE(switchLines, switches);
        // The optional holds a value here: the comparison above has passed, and no row expects an
        // empty list.
        QVERIFY(*firstSwitchAt >= dueBefore);
        for (int channel = 1; channel <= channels; ++channel) {
            const std::string line =
                QString::asprintf("@AW%02d%04d", channel, (10 + channel) * 10).toStdString();
            const auto writtenAt = receivedAt(*m_board, line);
            QVERIFY2(writtenAt && *writtenAt < dueBefore, line.c_str());
            QCOMPARE(m_board->state().channels[channel - 1].intensityTenths, (10 + channel) * 10);
            QVERIFY(!m_board->state().channels[channel - 1].powered);
            QCOMPARE(panels.duringRun(channel),
                     (QStringList{QStringLiteral("value:%1").arg(10 + channel), "on", "off"}));
        }
        // The run log still says each channel's switch, then the summary and the end.
        QCOMPARE(m_log->rowCount(), 2 * channels + 2);
        // The switch-ons fill the first rows and the switch-offs the next ones, both in channel
        // order. With eight channels, channel 3 is in rows 2 and 10. This holds too where one
        // request switched them all.
        for (int channel = 1; channel <= channels; ++channel) {
            const QString on =
                QStringLiteral("Channel:%1 open, current value:%2").arg(channel).arg(10 + channel);
            const QString off = QStringLiteral("Channel:%1 close").arg(channel);
            QVERIFY2(isRunLogLine(logLine(channel - 1), on), qPrintable(logLine(channel - 1)));
            QVERIFY2(isRunLogLine(logLine(channels + channel - 1), off),
                     qPrintable(logLine(channels + channel - 1)));
        }
    }

    void stepIntensity_reachesTheBoardInTenthsOfAPercent()
    {
        QVERIFY(connectBoard());
        PanelRecorder panels(*m_host, *m_engine);
        // Kept as numbers because the text in PanelRecorder is rounded for display and would hide
        // the difference this case is about.
        std::vector<double> heard; // channel 4's reports, exactly
        QObject listener;
        connect(m_host.get(), &HostControl::sigUpdateCurrentValue, &listener,
                [&heard](int channel, double value) {
                    if (channel == 4)
                        heard.push_back(value);
                });
        m_engine->addChannelSeqMs(QStringLiteral("tenths"), 3, true, 12.5f, 100, 0);
        // 3.7f isn't exactly 3.7: widened to double it is about 3.70000005. The exact comparisons
        // below therefore pass only if the report is made from the 37 tenths and not from the
        // float.
        m_engine->addChannelSeqMs(QStringLiteral("tenths"), 4, true, 3.7f, 100, 0);
        m_engine->addSeq();
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QVERIFY(received(*m_board, "@AW030125"));
        QVERIFY(received(*m_board, "@AW040037"));
        QCOMPARE(m_board->state().channels[2].intensityTenths, 125);
        QCOMPARE(panels.duringRun(3), (QStringList{"value:12.5", "on", "off"}));
        // The run reports the tenths the board took, not the step's float.
        QVERIFY(std::find(heard.begin(), heard.end(), 3.7) != heard.end());
        // 0 is allowed as what the board holds before the run writes the intensity; any third
        // value would be an unrounded one.
        for (double value : heard)
            QVERIFY2(value == 0.0 || value == 3.7, qPrintable(QString::number(value, 'g', 17)));
    }

    // Each row breaks one rule and leaves the others kept, so the expected reason can come from
    // that rule alone. The faults of a step sit in the second step after a good first one, which
    // shows that the whole store is checked before the run starts and that the step's number is
    // told.
    void unrunnableRun_isRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<bool>("withBoard");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("channel");
        QTest::addColumn<float>("value");
        QTest::addColumn<qint64>("runMs");
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<QString>("reason");
        const QString step2 = QStringLiteral("序列“bad”第 2 步：");
        QTest::newRow("channel the board lacks")
            << true << true << 9 << 50.0f << 1000LL << 0LL << step2 + "板卡无通道 9";
        QTest::newRow("channel 0")
            << true << true << 0 << 50.0f << 1000LL << 0LL << step2 + "通道 0 不在 1–8 之内";
        QTest::newRow("intensity 250")
            << true << true << 2 << 250.0f << 1000LL << 0LL << step2 + "光强 250 不在 0–100 之内";
        QTest::newRow("intensity -20")
            << true << true << 2 << -20.0f << 1000LL << 0LL << step2 + "光强 -20 不在 0–100 之内";
        QTest::newRow("on-time below 0") << true << true << 2 << 50.0f << -1000LL << 1000LL
                                         << step2 + "持续时间 -1 s 不在 0–86400 s 之内";
        // 86400500 ms is half a second more than a day. The message gives it in seconds, as
        // 86400.5.
        QTest::newRow("wait beyond a day") << true << true << 2 << 50.0f << 1000LL << 86400500LL
                                           << step2 + "等待时间 86400.5 s 不在 0–86400 s 之内";
        // The test applies "used" to both steps, so none is left to carry out here.
        QTest::newRow("nothing to switch")
            << true << false << 2 << 50.0f << 1000LL << 0LL << "没有要切换的通道：每一步都未使用";
        QTest::newRow("no board") << false << true << 2 << 50.0f << 1000LL << 0LL << "未连接板卡";
    }

    void unrunnableRun_isRefusedBeforeAnythingIsSent()
    {
        QFETCH(bool, withBoard);
        QFETCH(bool, used);
        QFETCH(int, channel);
        QFETCH(float, value);
        QFETCH(qint64, runMs);
        QFETCH(qint64, waitMs);
        QFETCH(QString, reason);
        if (withBoard)
            QVERIFY(connectBoard());
        m_engine->addChannelSeqMs(QStringLiteral("bad"), 1, used, 50.0f, 1000, 0);
        m_engine->addChannelSeqMs(QStringLiteral("bad"), channel, used, value, runMs, waitMs);
        m_engine->addSeq();
        QSignalSpy messages(m_engine.get(), &sequenceThread::sigRunMessage);
        // Asking for the reason has no effect: the single end, message and log line checked below
        // all come from the start that follows.
        QCOMPARE(m_engine->startRefusal(), reason);
        QVERIFY(!m_engine->sequenceStart());
        QCOMPARE(m_recorder->ends, QStringList{"refused:"});
        QVERIFY(m_recorder->events.isEmpty());
        QCOMPARE(messages.count(), 1);
        // The message and the log line put the same prefix before the reason, while startRefusal()
        // returns it bare.
        QCOMPARE(messages.first().first().toString(), "未启动：" + reason);
        QCOMPARE(m_log->rowCount(), 1);
        QVERIFY2(isRunLogLine(logLine(0), "未启动：" + reason), qPrintable(logLine(0)));
        // Without a board m_board is null, and there is no request log to look through.
        if (!withBoard)
            return;
        // Polling goes on; no switch and no intensity went out.
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AR08"), eventuallyMs);
        // The wait for "@AR08" has let polling reach the last channel, so a switch or intensity
        // sent by the refused start would be in the log by now.
        for (const std::string& line : m_board->requests().lines())
            QVERIFY2(line.rfind("@AE", 0) != 0 && line.rfind("@AW", 0) != 0, line.c_str());
    }

    // The "refused" column is the beginning of a request the board answers with an error,
    // "unanswered" a whole request that it carries out without answering. In the first row channel
    // 2 was never sent a switch-on, so only 1 and 3 are switched off. In the other two it was, and
    // it comes last because the list follows the order of the switch-ons.
    void refusedSwitch_endsTheRunAndSwitchesOffWhatItLit_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("unanswered");
        QTest::addColumn<QString>("failedSwitch");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("switchedOff");
        QTest::newRow("intensity refused")
            << "@AW02" << QString()
            << R"(Channel:2 open failed: unexpected answer "@ERR" to "@AW020150")"
            << "switch_failed:1,3"
            << "1、3";
        // The switch-offs go to every channel a switch-on went to.
        QTest::newRow("switch-on refused")
            << "@AE02T" << QString()
            << R"(Channel:2 open failed: unexpected answer "@ERR" to "@AE02T")"
            << "switch_failed:1,3,2"
            << "1、3、2";
        QTest::newRow("switch-on carried out, its answer lost")
            << QString() << "@AE02T"
            << R"(Channel:2 open failed: no complete answer to "@AE02T")"
            << "switch_failed:1,3,2"
            << "1、3、2";
    }

    void refusedSwitch_endsTheRunAndSwitchesOffWhatItLit()
    {
        QFETCH(QString, refused);
        QFETCH(QString, unanswered);
        QFETCH(QString, failedSwitch);
        QFETCH(QString, end);
        QFETCH(QString, switchedOff);
        // Runs on the board's thread for each request, before the answer. The fault is set for the
        // chosen line and cleared again at the next one, so the switch-offs that follow are
        // answered normally.
        QVERIFY(connectBoard([this, unanswered](const boardsim::LoggedRequest& request) {
            const bool drop =
                !unanswered.isEmpty() && QString::fromStdString(request.line) == unanswered;
            m_board->setFault(drop ? boardsim::Fault::DropAck : boardsim::Fault::None);
        }));
        m_board->refuseRequestsStartingWith(refused.toStdString());
        // Channels 1 and 3 are lit at 0 s, channel 2 fails at 1 s, and channel 4 would be due at 2
        // s. The on-times of 30 s mean that a switch-off seen here comes from the abort and not
        // from the plan.
        addSequence({{1, true, 0, 30}, {3, true, 0, 30}, {2, true, 1, 30}, {4, true, 2, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->ends, QStringList{end});
        const QString endText = runLogMatch(logLine(m_log->rowCount() - 1)).captured(1);
        QVERIFY2(endText.startsWith(failedSwitch)
                     && endText.endsWith("；运行中止，已关闭通道 " + switchedOff),
                 qPrintable(endText));
        const std::vector<std::string> lines = m_board->requests().lines();
        // The position of a line's first occurrence, or the number of lines if it is missing. The
        // two checks below together show that both switch-offs were sent: a missing "@AE01F" fails
        // the first, a missing "@AE03F" the second.
        const auto at = [&lines](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) - lines.begin();
        };
        QVERIFY(at("@AE01F") < at("@AE03F"));
        QVERIFY(at("@AE03F") < std::ptrdiff_t(lines.size()));
        QVERIFY(!received(*m_board, "@AE04T"));
        // Applies to the row with the refused intensity: no switch-on may follow it, or the
        // channel would light at its old intensity.
        QVERIFY(refused != "@AW02" || !received(*m_board, "@AE02T"));
        const boardsim::BoardState state = m_board->state();
        // Matters most where the answer was lost: the board did light channel 2, though the host
        // saw a failure.
        QVERIFY(std::none_of(state.channels.begin(), state.channels.end(),
                             [](const auto& channel) { return channel.powered; }));
    }

    void boardUnpluggedDuringALongStep_endsTheRunAndItsChannelsGoOffWhenBack_data()
    {
        QTest::addColumn<bool>("offByHand");
        QTest::newRow("back with the channels lit") << false;
        QTest::newRow("back with the channels off") << true;
    }

    // The port is lost while three channels are lit and no switch is due for 20 seconds. The run
    // ends at once and lists no channel as switched off, since none can be reached, and the
    // switch-offs are left to the reconnection.
    void boardUnpluggedDuringALongStep_endsTheRunAndItsChannelsGoOffWhenBack()
    {
        QFETCH(bool, offByHand);
        QVERIFY(connectBoard());
        QSignalSpy connectFlags(m_host.get(), &HostControl::sigConnectFlag);
        QSignalSpy messages(m_engine.get(), &sequenceThread::sigRunMessage);
        addSequence({{1, true, 0, 20}, {2, true, 0, 20}, {3, true, 0, 20}});
        m_engine->sequenceStart();
        // Channel 3 is the last of the three to be lit, so by now all of them belong to the run.
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE03T"), eventuallyMs);
        m_board->hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->ends, QStringList{"board_lost:"});
        QCOMPARE(connectFlags.count(), 1);
        QCOMPARE(connectFlags.first().at(1).toBool(), false);
        QVERIFY(m_host->reconnecting());
        const QString endText = runLogMatch(logLine(m_log->rowCount() - 1)).captured(1);
        QVERIFY2(
            endText.startsWith(QStringLiteral("板卡断开，运行中止，板卡恢复后关闭通道 1、2、3：")),
            qPrintable(endText));
        QCOMPARE(messages.last().first().toString(), endText);

        if (offByHand) {
            // Changed while the port is down, so the host can learn of it only by reading the
            // board when it is back.
            for (int channel : {1, 2, 3})
                m_board->switchOffByHand(channel);
        }
        // Cleared before the board returns, so that every line found below was sent after the
        // reconnection.
        m_board->clearRequests();
        m_board->comeBack();
        QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 2, eventuallyMs);
        // The first polling round has reached channel 8, so the part of the log before polling is
        // complete.
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AR08"), eventuallyMs);
        const boardsim::BoardState state = m_board->state();
        QVERIFY(std::none_of(state.channels.begin(), state.channels.end(),
                             [](const auto& channel) { return channel.powered; }));
        const std::vector<std::string> lines = m_board->requests().lines();
        // "@AR01" opens the polling round. The switch-offs have to come before it, or the panels
        // would be told that channels are lit which are about to go off.
        const auto firstPoll = std::find(lines.begin(), lines.end(), "@AR01");
        const std::vector<std::string> switchOffs = {"@AE01F", "@AE02F", "@AE03F"};
        std::vector<std::string> beforePolling;
        std::copy_if(lines.begin(), firstPoll, std::back_inserter(beforePolling),
                     [](const std::string& line) { return line.rfind("@AE", 0) == 0; });
        // The host looks before it switches: channels that came back dark get no request, lit ones
        // get one each.
        QCOMPARE(beforePolling, offByHand ? std::vector<std::string>{} : switchOffs);
        for (const std::string& line : switchOffs)
            QCOMPARE(std::count(lines.begin(), lines.end(), line), offByHand ? 0 : 1);
        const QString recovery = QStringLiteral("板卡恢复：已关闭运行留下的通道 1、2、3");
        // The recovery is told only if something was switched off; otherwise the last line and the
        // last message stay those of the run's end.
        QCOMPARE(logLine(m_log->rowCount() - 1).endsWith(recovery), !offByHand);
        QCOMPARE(messages.last().first().toString() == recovery, !offByHand);
    }

    void stopOnALaserBoard_switchesTheRunsChannelsOffAndShutsThem()
    {
        boardsim::SimulatorOptions options;
        options.board = boardsim::BoardKind::Laser;
        options.channelCount = 4;
        m_board = &m_simulators.start(options);
        m_host->setBoardType(1);
        QVERIFY(m_host->usartConnect(QString::fromStdString(m_board->linkPath())));
        m_host->setShutterStatus(2, true);
        // The shutter has to be open before the run, or its being closed at the end would prove
        // nothing.
        QVERIFY(testsupport::eventuallyReceived(*m_board, "@AB02T"));
        addSequence({{2, true, 0, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE02T"), eventuallyMs);
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->ends, QStringList{"stopped:2"});
        // On a laser board a stop sends two requests for a channel of the run: "@AE02F" for the
        // power and "@AB02F" for the shutter.
        QVERIFY(received(*m_board, "@AE02F") && received(*m_board, "@AB02F"));
        QVERIFY(!m_board->state().channels[1].powered);
        QVERIFY(!m_board->state().channels[1].shutterOpen);
    }

    void channelSwitchedOffAtTheBoardDuringARun_isLoggedOnce()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 30}, {2, true, 0, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE02T"), eventuallyMs);
        // The run itself sends nothing for the next 30 seconds, so it can notice this only through
        // its read-backs of the board's state.
        m_board->switchOffByHand(1);
        const QString said = QStringLiteral("通道 1 在运行中被外部关闭");
        // Counts the log lines with exactly this text. It reads the log anew at each call, so it
        // can be used in a wait.
        const auto timesSaid = [this, &said] {
            int count = 0;
            for (int row = 0; row < m_log->rowCount(); ++row)
                count += isRunLogLine(logLine(row), said) ? 1 : 0;
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(timesSaid(), 1, eventuallyMs);
        // Later reads of the states find it off again, and say nothing.
        const std::size_t reads = m_board->requests().lines().size();
        // At least four more requests during the 30-second on-time, so the run has gone on reading
        // the board since it wrote the line.
        QTRY_VERIFY_WITH_TIMEOUT(m_board->requests().lines().size() >= reads + 4, eventuallyMs);
        QCOMPARE(timesSaid(), 1);
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        // A channel found off no longer belongs to the run: the stop leaves it out of the list and
        // sends it no "@AE01F".
        QCOMPARE(m_recorder->ends, QStringList{"stopped:2"});
        QVERIFY(!received(*m_board, "@AE01F"));
    }

    void stopDuringRun_switchesOffWhatTheRunLitAndResumesPolling()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        // Lit by the operator before the run: not the run's to switch off.
        m_host->setChannelSwitch(7);
        QVERIFY(testsupport::eventuallyReceived(board, "@AE07T"));
        // Channels 5 and 6 are lit at once; channel 4 waits 30 seconds and is stopped before its
        // turn, so it gets neither a switch-on nor a switch-off.
        addSequence({{5, true, 0, 30}, {6, true, 0, 30}, {4, true, 30, 1}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(received(board, "@AE06T"), eventuallyMs);
        QVERIFY(!m_host->polling());
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.last(), QStringLiteral("progress:0"));
        QTRY_VERIFY_WITH_TIMEOUT(m_host->polling(), eventuallyMs);
        const boardsim::BoardState state = board.state();
        QVERIFY(!state.channels[4].powered);
        QVERIFY(!state.channels[5].powered);
        // Index 6 is channel 7, the operator's, and it is still lit after the stop.
        QVERIFY(state.channels[6].powered);
        QVERIFY(!received(board, "@AE04T") && !received(board, "@AE04F"));
        // Two switch-ons, two switch-offs marked as coming from the stop, and the end.
        QCOMPARE(m_log->rowCount(), 5);
        for (int row : {2, 3})
            QVERIFY2(logLine(row).endsWith(QLatin1String(" close (run stopped)")),
                     qPrintable(logLine(row)));
        QVERIFY2(isRunLogLine(logLine(4), QStringLiteral("运行已由操作员停止，已关闭通道 5、6")),
                 qPrintable(logLine(4)));
        QCOMPARE(m_recorder->ends, QStringList{"stopped:5,6"});
    }

    void boardLostDuringRun_saysWhichSwitchFailedAndEndsTheRun_data()
    {
        QTest::addColumn<QString>("silentFrom");
        QTest::addColumn<QString>("failedSwitch");
        // Empty: unplugged before the run's first command.
        QTest::newRow("unplugged before the switch-on") << QString() << "open";
        QTest::newRow("silent from the switch-off") << "@AE01F"
                                                    << "close";
    }

    void boardLostDuringRun_saysWhichSwitchFailedAndEndsTheRun()
    {
        QFETCH(QString, silentFrom);
        QFETCH(QString, failedSwitch);
        // With a line given, the board falls silent on receiving it, so that request is the first
        // without an answer and the ones before it work normally.
        QVERIFY(connectBoard([this, silentFrom](const boardsim::LoggedRequest& request) {
            if (!silentFrom.isEmpty() && QString::fromStdString(request.line) == silentFrom)
                m_board->setFault(boardsim::Fault::Silent);
        }));
        addSequence({{1, true, 0, 0}, {2, true, 1, 0}});
        m_engine->sequenceStart();
        // Polling is halted now, and the first command is still on its way
        // through this thread's event queue.
        PanelRecorder panels(*m_host, *m_engine);
        // Made after the start, so it doesn't count the polling that ran before the run.
        testsupport::QueuedSignalCounter pollingStarted(&m_host->poller(),
                                                        &BoardPoller::pollingStarted);
        if (silentFrom.isEmpty())
            m_board->hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);

        QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 3),
                 (QStringList{"idle", "index:-1", "progress:0"}));
        QCOMPARE(m_recorder->ends.size(), 1);
        QVERIFY2(m_recorder->ends.first().startsWith(QLatin1String("switch_failed:")),
                 qPrintable(m_recorder->ends.first()));
        QCOMPARE(m_log->rowCount(), 2);
        const QString lastLine = logLine(1);
        QVERIFY2(runLogMatch(lastLine).captured(1).startsWith(
                     QStringLiteral("Channel:1 %1 failed: ").arg(failedSwitch)),
                 qPrintable(lastLine));
        // A switch-off that got no answer isn't reported as "off", as the channel may still be
        // lit.
        QVERIFY(!panels.duringRun(1).contains(QStringLiteral("off")));
        QVERIFY(!received(*m_board, "@AE02T"));
        QTRY_VERIFY_WITH_TIMEOUT(pollingStarted.count() > 0, eventuallyMs);
        // Lets the board answer again before cleanup() closes the connection.
        m_board->setFault(boardsim::Fault::None);
    }

    void commandAddedWhileTheBoardAnswers_isQueuedWithoutWaiting()
    {
        // Shared with the simulator's callback, which lives on until cleanup() stops the board and
        // may still call hold() after this function has returned.
        const auto gate = std::make_shared<AnswerGate>("@AE01T");
        QVERIFY(
            connectBoard([gate](const boardsim::LoggedRequest& request) { gate->hold(request); }));
        addSequence({{1, true, 0, 30}});
        m_engine->sequenceStart();
        // From here the exchange of the first switch-on is under way and can't end before the gate
        // opens.
        QTRY_VERIFY_WITH_TIMEOUT(gate->holding(), eventuallyMs);
        // Added from another thread than the executor's; an add that waited
        // for the exchange would outlast the answer timeout.
        emit m_engine->sigAddCmd(true, false, 2, 15.0f);
        emit m_engine->sigAddCmd(true, false, 3, 15.0f);
        gate->open();
        // Both added commands go out once the first exchange is over, in the order they were
        // added, so channel 3 is the last to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE03T"), eventuallyMs);
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        // Three switch-ons, the stop's three switch-offs and the end.
        QCOMPARE(m_log->rowCount(), 7);
        for (int row = 0; row < 7; ++row)
            QVERIFY2(!logLine(row).endsWith(QLatin1String("failed")), qPrintable(logLine(row)));
    }

    void storeEditedDuringRun_runKeepsItsCopy()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        addSequence({{6, true, 0, 1}});
        m_engine->sequenceStart();
        // Emptied and refilled while channel 6 is in its one-second on-time or still about to be
        // lit. Its switch-off must come from the run's own copy, since the store now holds only
        // channel 7.
        m_engine->clearSeq();
        addSequence({{7, true, 0, 0}});
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QVERIFY(received(board, "@AE06T") && received(board, "@AE06F"));
        QVERIFY(!received(board, "@AE07T"));
    }

    void busyGuiThread_doesNotMoveAStep()
    {
        QVERIFY(connectBoard());
        m_engine->addChannelSeqMs(QStringLiteral("busy"), 1, true, 15.0f, 100, 50);
        m_engine->addSeq();
        m_engine->sequenceStart();
        // The window is busy from the start, its events unhandled, until the
        // step has ended at the board.
        const auto giveUpAt =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(eventuallyMs);
        // Sleeps instead of using a Qt wait, since that would handle events and let a step pass
        // that depends on this thread. The time limit ends the loop if the switch-off doesn't
        // come.
        while (!received(*m_board, "@AE01F") && std::chrono::steady_clock::now() < giveUpAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY(received(*m_board, "@AE01F"));
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        const auto on = receivedAt(*m_board, "@AE01T");
        const auto off = receivedAt(*m_board, "@AE01F");
        QVERIFY(on && off);
        QVERIFY(*on < *off);
    }

    void quarterSecondOnTime_isCarriedOut()
    {
        QVERIFY(connectBoard());
        // 250 ms can't be written as a Step, whose times are whole seconds, so the store is filled
        // in milliseconds.
        m_engine->addChannelSeqMs(QStringLiteral("quick"), 2, true, 15.0f, 250, 0);
        m_engine->addSeq();
        const auto startedAt = std::chrono::steady_clock::now();
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        const auto off = receivedAt(*m_board, "@AE02F");
        QVERIFY(received(*m_board, "@AE02T") && off);
        QVERIFY(msBetween(startedAt, *off) >= 250);
        QVERIFY(!m_board->state().channels[1].powered);
        QVERIFY2(isRunLogLine(logLine(1), QStringLiteral("Channel:2 close")),
                 qPrintable(logLine(1)));
        // The plan keeps the fraction: the switch-off is due at 0.250 s, not rounded to a second.
        QCOMPARE(plannedOffset(logLine(1)), QStringLiteral("+0.250"));
    }

    void panelCommandDuringARun_goesOutWhileTheRunWaits()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 30}});
        m_engine->sequenceStart();
        PanelRecorder panels(*m_host, *m_engine);
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE01T"), eventuallyMs);
        // The run is in channel 1's 30-second on-time. The panel's two commands go out in that gap
        // instead of waiting for the end, and 40 % arrives as 400 tenths.
        m_host->setChannelValue(3, 40.0);
        m_host->setChannelSwitch(3);
        QVERIFY(testsupport::eventuallyReceived(*m_board, "@AE03T"));
        QVERIFY(!m_recorder->ended());
        QCOMPARE(m_board->state().channels[2].intensityTenths, 400);
        // The panel hears the board's state, read back during the run.
        QTRY_VERIFY_WITH_TIMEOUT(panels.duringRun(3).contains(QStringLiteral("on")), eventuallyMs);
        QVERIFY(panels.duringRun(3).contains(QStringLiteral("value:40")));
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        // The operator's channel is not the run's to switch off.
        QVERIFY(m_board->state().channels[2].powered);
        QVERIFY(!m_board->state().channels[0].powered);
    }

    void boardChangedDuringARun_reachesThePanelAtTheNextReadBack()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 3}, {2, true, 1, 1}});
        PanelRecorder panels(*m_host, *m_engine);
        m_engine->sequenceStart();
        // The run has read the board back once after its first switch.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // A read-back counts only if it came after the first switch-on. The change below
                // then falls after a completed request for the state, so it is a later one that
                // reports it.
                const auto on = receivedAt(*m_board, "@AE01T");
                for (const boardsim::LoggedRequest& request : m_board->requests().entries()) {
                    if (on && request.receivedAt > *on && request.line == "@AB")
                        return true;
                }
                return false;
            }(),
            eventuallyMs);
        // Turned on at the board, as its knob would.
        boardsim::BoardState state = m_board->state();
        state.channels[2].powered = true;
        m_board->setState(state);
        QTRY_VERIFY_WITH_TIMEOUT(panels.duringRun(3).contains(QStringLiteral("on")), eventuallyMs);
        QVERIFY(!m_recorder->ended());
        // Read-backs report changes only: channel 1 was read more than once while lit and its
        // panel still heard each report a single time.
        QCOMPARE(panels.duringRun(1), (QStringList{"value:15", "on"}));
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
    }

    void switchAllOffDuringARun_stopsItAndSwitchesEveryChannelOff()
    {
        QVERIFY(connectBoard());
        m_host->setChannelSwitch(8);
        QVERIFY(testsupport::eventuallyReceived(*m_board, "@AE08T"));
        addSequence({{1, true, 0, 30}, {2, true, 0, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE02T"), eventuallyMs);
        m_engine->switchAllOff();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.last(), QStringLiteral("progress:0"));
        // The end lists the channels the run had lit, 1 and 2. Channel 8, which the operator had
        // lit, goes off too but isn't part of the run's list.
        QCOMPARE(m_recorder->ends, QStringList{"all_off:1,2"});
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                const boardsim::BoardState state = m_board->state();
                return std::none_of(state.channels.begin(), state.channels.end(),
                                    [](const auto& channel) { return channel.powered; });
            }(),
            eventuallyMs);
    }

    void boardBeingReconnected_refusesTheRun()
    {
        QVERIFY(connectBoard());
        QSignalSpy connectFlags(m_host.get(), &HostControl::sigConnectFlag);
        m_board->hangUp();
        // The first flag tells that the connection is lost; until the second one the host is
        // trying to get the board back.
        QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 1, eventuallyMs);
        addSequence({{1, true, 0, 0}});
        QVERIFY(!m_engine->sequenceStart());
        QCOMPARE(m_recorder->ends, QStringList{"refused:"});
        m_board->comeBack();
        QTRY_COMPARE_WITH_TIMEOUT(connectFlags.count(), 2, eventuallyMs);
        // Looked at after the reconnection, because a refused run that had only been put off would
        // send its switch-on now.
        QVERIFY(!received(*m_board, "@AE01T"));
    }

private:
    // Collects the steps under one name and closes the sequence with addSeq(), which makes one
    // even without steps. The name carries the number of sequences before it, so the first is
    // "seq0", the name the summary line is checked for. All steps get 15 %.
    void addSequence(const QVector<Step>& steps)
    {
        const QString name = QStringLiteral("seq%1").arg(m_engine->getSequenceCount());
        for (const Step& step : steps)
            m_engine->addChannelSeq(name, step.channel, step.bUse, 15.0f, step.runTime,
                                    step.waitTime);
        m_engine->addSeq();
    }

    // Starts a simulator with default options and connects the host to it as an LED board. The
    // callback runs on the board's thread, before each answer.
    bool connectBoard(std::function<void(const boardsim::LoggedRequest&)> onRequest = {})
    {
        boardsim::SimulatorOptions options;
        options.onRequest = std::move(onRequest);
        // Set before the connection is opened, as some callbacks use m_board and the first request
        // can come as soon as the port is open.
        m_board = &m_simulators.start(std::move(options));
        m_host->setBoardType(0);
        return m_host->usartConnect(QString::fromStdString(m_board->linkPath()));
    }

    QString logLine(int row) const
    {
        return m_log->data(m_log->index(row), LoggerMode::logRole).toString();
    }

    // A run-log line: the time stamp, " : ", the text and, for a planned
    // switch, when it was due and how late it went out.
    static QRegularExpressionMatch runLogMatch(const QString& line)
    {
        // The text is matched lazily; a greedy match would take in the optional ending as well and
        // leave the second group empty. A line that ends in "Channel:2 close (+0.250 s, 0.4 ms
        // late)" gives "Channel:2 close" and "+0.250".
        static const QRegularExpression stamped(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} : (.*?)"
                           "(?: \\((\\+\\d+\\.\\d{3}) s, \\d+\\.\\d ms late\\))?$"));
        return stamped.match(line);
    }

    // Compares the whole text but leaves out the time stamp and the lateness, which differ from
    // run to run. A line without a proper stamp doesn't match, whatever its text.
    static bool isRunLogLine(const QString& line, const QString& text)
    {
        const QRegularExpressionMatch match = runLogMatch(line);
        return match.hasMatch() && match.captured(1) == text;
    }

    // "+1.000" of a planned switch's line; empty for any other line.
    static QString plannedOffset(const QString& line) { return runLogMatch(line).captured(2); }

    // Shared by all tests and emptied after each one by cleanup(). It is declared first and so
    // destroyed last, after the host control object that talks to its boards.
    testsupport::PrivateSimulators m_simulators;
    // Not owned: points into m_simulators from the start of a board until stopAll(), and is null
    // in a test without one.
    boardsim::BoardSimulator* m_board = nullptr;
    std::unique_ptr<HostControl> m_host;
    std::unique_ptr<LoggerMode> m_log;
    std::unique_ptr<SequenceRunModel> m_runModel;
    // Declared after the objects it points to, so that it is also destroyed before them if
    // cleanup() hasn't run.
    std::unique_ptr<sequenceThread> m_engine;
    std::unique_ptr<RunRecorder> m_recorder;
};

// Runs under a QCoreApplication, which needs no display but has the event loop through which the
// queued signals arrive.
QTEST_GUILESS_MAIN(SequenceEngineTest)
#include "SequenceEngineTest.moc"
