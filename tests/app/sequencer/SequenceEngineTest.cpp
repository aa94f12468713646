// The run engine with the real host control object, log model and run-line
// model: without a board for the run's bookkeeping, and against the board
// simulator through the real core and modules for what reaches the board.
#include "Eventually.h"
#include "PrivateSimulators.h"
#include "QtMessageCapture.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

#include "HostControl.h"
#include "LoggerMode.h"

#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr int eventuallyMs = testsupport::EventuallyMs;

struct Step {
    int channel;
    bool bUse;
    int waitTime;
    int runTime;
};

// The engine's signals as they reach the GUI thread, in that order.
class RunRecorder : public QObject {
public:
    explicit RunRecorder(sequenceThread& engine)
    {
        connect(&engine, &sequenceThread::sigCurrentSeqIndex, this,
                [this](int index) { events.append(QStringLiteral("index:%1").arg(index)); });
        connect(&engine, &sequenceThread::sigUpdateProgress, this,
                [this](int value) { events.append(QStringLiteral("progress:%1").arg(value)); });
        connect(&engine, &sequenceThread::sigSetRunningState, this, [this](bool state) {
            events.append(state ? QStringLiteral("running") : QStringLiteral("idle"));
        });
    }

    bool ended() const { return events.contains(QStringLiteral("index:-1")); }

    QStringList events;
};

// What the channel panels hear from the host control object, in order. The
// run's end is marked, so that what the polling resumed after it reports
// can be told apart.
class PanelRecorder : public QObject {
public:
    PanelRecorder(HostControl& host, sequenceThread& engine)
    {
        connect(&host, &HostControl::sigUpdateCurrentValue, this, [this](int channel, int value) {
            m_reports.append({channel, QStringLiteral("value:%1").arg(value)});
        });
        connect(&host, &HostControl::sigUpdatePowerState, this, [this](int channel, bool on) {
            m_reports.append({channel, on ? QStringLiteral("on") : QStringLiteral("off")});
        });
        connect(&engine, &sequenceThread::sigCurrentSeqIndex, this, [this](int index) {
            if (index == -1)
                m_reports.append({0, QStringLiteral("end")});
        });
    }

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
    explicit AnswerGate(std::string line) : m_line(std::move(line)) {}

    // On the board's thread, before it answers.
    void hold(const boardsim::LoggedRequest& request)
    {
        if (request.line != m_line)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_holding = true;
        m_opened.wait_for(lock, std::chrono::milliseconds(eventuallyMs), [this] { return m_open; });
    }

    bool holding() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_holding;
    }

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

qint64 msBetween(std::chrono::steady_clock::time_point from,
                 std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

} // namespace

class SequenceEngineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_simulators.isValid()); }

    void init()
    {
        m_host = std::make_unique<HostControl>();
        m_log = std::make_unique<LoggerMode>();
        m_runModel = std::make_unique<SequenceRunModel>();
        m_engine = std::make_unique<sequenceThread>();
        m_engine->setDeviceControlPtr(m_host->getInstance());
        m_engine->setSequenceRunModel(m_runModel->getInstance());
        m_engine->setLogModePtr(m_log->getInstance());
        m_recorder = std::make_unique<RunRecorder>(*m_engine);
    }

    void cleanup()
    {
        m_recorder.reset();
        m_engine.reset();
        m_runModel.reset();
        m_log.reset();
        m_host.reset();
        m_simulators.stopAll();
        m_board = nullptr;
    }

    void emptyStore_startsNothing()
    {
        m_engine->sequenceStart();
        QTest::qWait(50);
        QVERIFY(m_recorder->events.isEmpty());
        QVERIFY(!m_engine->isRunning());
    }

    void withoutHostControl_runDoesNotStart()
    {
        sequenceThread engine;
        RunRecorder recorder(engine);
        engine.addSeq();
        QtMessageCapture messages;
        engine.sequenceStart();
        QTest::qWait(50);
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(messages.countStartingWith(QStringLiteral("sequenceStart: no host control")), 1);
    }

    void threeSequences_reportIndexProgressAndRunningStateInOrder()
    {
        addSequence({});
        addSequence({{1, false, 0, 0}});
        addSequence({{1, false, 5, 5}, {2, false, 0, 9}});
        QSignalSpy modelIndex(m_runModel.get(), &SequenceRunModel::sigSetCurrentIndex);
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events,
                 (QStringList{"index:0", "progress:0", "running", "idle", "index:1", "progress:33",
                              "running", "idle", "index:2", "progress:66", "running", "idle",
                              "index:-1", "progress:100"}));
        QCOMPARE(modelIndex.count(), 4);
        QCOMPARE(modelIndex.last().at(0).toInt(), -1);
        QCOMPARE(m_log->rowCount(), 0);
    }

    void loopRun_startsOverAtZeroUntilStopped()
    {
        addSequence({});
        addSequence({});
        m_engine->setLoopRun(true);
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->events.count(QStringLiteral("index:0")) >= 3,
                                 eventuallyMs);
        QVERIFY(!m_recorder->ended());
        QVERIFY(!m_recorder->events.contains(QStringLiteral("progress:100")));
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        const QStringList tail = m_recorder->events.mid(m_recorder->events.size() - 3);
        QCOMPARE(tail, (QStringList{"idle", "index:-1", "progress:0"}));
    }

    void loopSwitchedOffDuringRun_endsAfterTheLastSequence()
    {
        addSequence({});
        m_engine->setLoopRun(true);
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->events.count(QStringLiteral("index:0")) >= 2,
                                 eventuallyMs);
        m_engine->setLoopRun(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.last(), QStringLiteral("progress:100"));
    }

    void stopRightAfterStart_endsTheRun()
    {
        addSequence({{1, true, 30, 30}});
        m_engine->sequenceStart();
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.last(), QStringLiteral("progress:0"));
        QCOMPARE(m_log->rowCount(), 0);
    }

    void startWhileRunning_isRefused()
    {
        addSequence({{1, true, 30, 30}});
        m_engine->sequenceStart();
        QtMessageCapture messages;
        m_engine->sequenceStart();
        QCOMPARE(messages.countStartingWith(QStringLiteral("sequenceStart: a run is active")), 1);
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.count(QStringLiteral("index:0")), 1);
    }

    void destroyedDuringRun_joinsItsThreads()
    {
        QVERIFY(connectBoard());
        addSequence({{1, true, 0, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_log->rowCount() == 1, eventuallyMs);
        m_recorder.reset();
        m_engine.reset();
    }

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
        QVERIFY(!m_engine->isRunning());
        QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 3),
                 (QStringList{"idle", "index:-1", "progress:0"}));
        QVERIFY(m_host->isRunning());
        // As at the window's closing: the host control object goes first.
        m_host.reset();
        QTest::qWait(50);
        m_recorder.reset();
        m_engine.reset();
    }

    void afterStopAndWait_nextRunEndsNormally()
    {
        addSequence({{1, false, 0, 0}});
        addSequence({{1, true, 30, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->events.contains(QStringLiteral("index:1")),
                                 eventuallyMs);
        m_engine->sequenceStopAndWait();
        m_recorder->events.clear();
        m_engine->clearSeq();
        addSequence({});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QTest::qWait(50);
        QCOMPARE(
            m_recorder->events,
            (QStringList{"index:0", "progress:0", "running", "idle", "index:-1", "progress:100"}));
    }

    void usedChannel_switchesOnAfterItsWaitAndOffAfterItsOnTime()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        addSequence({{2, true, 0, 1}, {3, false, 0, 0}, {4, true, 1, 0}});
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
        QVERIFY(!board.state().channels[1].powered);

        QCOMPARE(m_log->rowCount(), 4);
        const QString firstLine = logLine(0);
        QVERIFY2(isRunLogLine(firstLine, QStringLiteral("Channel:2 open, current value:15")),
                 qPrintable(firstLine));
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
        const auto intensity = receivedAt(board, "@AW030150");
        const auto on = receivedAt(board, "@AE03T");
        QVERIFY(intensity && on);
        QVERIFY(*intensity <= *on);
        QCOMPARE(board.state().channels[2].intensityTenths, 150);
    }

    void switchOffDueBeforeSwitchOn_followsTheSwitchOn()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        addSequence({{8, true, 1, -1}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        const auto on = receivedAt(board, "@AE08T");
        const auto off = receivedAt(board, "@AE08F");
        QVERIFY(on && off);
        QVERIFY(*on <= *off);
        QVERIFY(!board.state().channels[7].powered);
    }

    void stopDuringRun_leavesTheChannelOnAndResumesPolling()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        addSequence({{5, true, 0, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(received(board, "@AE05T"), eventuallyMs);
        QVERIFY(!m_host->isRunning());
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_recorder->events.last(), QStringLiteral("progress:0"));
        QTRY_VERIFY_WITH_TIMEOUT(m_host->isRunning(), eventuallyMs);
        QVERIFY(board.state().channels[4].powered);
        QVERIFY(!received(board, "@AE05F"));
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
        QVERIFY(connectBoard([this, silentFrom](const boardsim::LoggedRequest& request) {
            if (!silentFrom.isEmpty() && QString::fromStdString(request.line) == silentFrom)
                m_board->setFault(boardsim::Fault::Silent);
        }));
        addSequence({{1, true, 0, 0}, {2, true, 1, 0}});
        m_engine->sequenceStart();
        // Polling is halted now, and the first command is still on its way
        // through this thread's event queue.
        PanelRecorder panels(*m_host, *m_engine);
        QSignalSpy pollingStarted(m_host.get(), &QThread::started);
        if (silentFrom.isEmpty())
            m_board->hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);

        QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 3),
                 (QStringList{"idle", "index:-1", "progress:0"}));
        QCOMPARE(m_log->rowCount(), 2);
        const QString lastLine = logLine(1);
        QVERIFY2(isRunLogLine(lastLine, QStringLiteral("Channel:1 %1 failed").arg(failedSwitch)),
                 qPrintable(lastLine));
        QVERIFY(!panels.duringRun(1).contains(QStringLiteral("off")));
        QVERIFY(!received(*m_board, "@AE02T"));
        QTRY_VERIFY_WITH_TIMEOUT(pollingStarted.count() > 0, eventuallyMs);
        m_board->setFault(boardsim::Fault::None);
    }

    void commandAddedWhileTheBoardAnswers_isQueuedWithoutWaiting()
    {
        const auto gate = std::make_shared<AnswerGate>("@AE01T");
        QVERIFY(
            connectBoard([gate](const boardsim::LoggedRequest& request) { gate->hold(request); }));
        addSequence({{1, true, 0, 30}});
        m_engine->sequenceStart();
        QTRY_VERIFY_WITH_TIMEOUT(gate->holding(), eventuallyMs);
        // Added in this thread, as the timing threads' commands are; an add
        // that waited for the exchange would outlast the answer timeout.
        emit m_engine->sigAddCmd(true, false, 2, 15.0f);
        emit m_engine->sigAddCmd(true, false, 3, 15.0f);
        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(received(*m_board, "@AE03T"), eventuallyMs);
        m_engine->sequenceStop();
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QCOMPARE(m_log->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QVERIFY2(!logLine(row).endsWith(QLatin1String("failed")), qPrintable(logLine(row)));
    }

    void storeEditedDuringRun_runKeepsItsCopy()
    {
        QVERIFY(connectBoard());
        const boardsim::BoardSimulator& board = *m_board;
        addSequence({{6, true, 0, 1}});
        m_engine->sequenceStart();
        m_engine->clearSeq();
        addSequence({{7, true, 0, 0}});
        QTRY_VERIFY_WITH_TIMEOUT(m_recorder->ended(), eventuallyMs);
        QVERIFY(received(board, "@AE06T") && received(board, "@AE06F"));
        QVERIFY(!received(board, "@AE07T"));
    }

private:
    void addSequence(const QVector<Step>& steps)
    {
        const QString name = QStringLiteral("seq%1").arg(m_engine->getSequenceCount());
        for (const Step& step : steps)
            m_engine->addChannelSeq(name, step.channel, step.bUse, 15.0f, step.runTime,
                                    step.waitTime);
        m_engine->addSeq();
    }

    bool connectBoard(std::function<void(const boardsim::LoggedRequest&)> onRequest = {})
    {
        boardsim::SimulatorOptions options;
        options.onRequest = std::move(onRequest);
        m_board = &m_simulators.start(std::move(options));
        m_host->setBoardType(0);
        return m_host->usartConnect(QString::fromStdString(m_board->linkPath()));
    }

    QString logLine(int row) const
    {
        return m_log->data(m_log->index(row), LoggerMode::logRole).toString();
    }

    // A run-log line: the time stamp, " : " and the text.
    static bool isRunLogLine(const QString& line, const QString& text)
    {
        static const QRegularExpression stamped(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} : (.*)$"));
        const QRegularExpressionMatch match = stamped.match(line);
        return match.hasMatch() && match.captured(1) == text;
    }

    testsupport::PrivateSimulators m_simulators;
    boardsim::BoardSimulator* m_board = nullptr;
    std::unique_ptr<HostControl> m_host;
    std::unique_ptr<LoggerMode> m_log;
    std::unique_ptr<SequenceRunModel> m_runModel;
    std::unique_ptr<sequenceThread> m_engine;
    std::unique_ptr<RunRecorder> m_recorder;
};

QTEST_GUILESS_MAIN(SequenceEngineTest)
#include "SequenceEngineTest.moc"
