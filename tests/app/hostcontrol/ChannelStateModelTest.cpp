// The channel model over host control and the board simulator: which row a
// report reaches, a command the board does not take, and a lost board.
#include "ChannelStateModel.h"
#include "HostControl.h"
#include "PrivateSimulators.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const int EventuallyMs = 10000;
const int ChannelCount = 4;

} // namespace

class ChannelStateModelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_simulators.isValid()); }
    void init();
    void cleanup();

    void unansweredCommand_marksItsRowRefusedUntilOneIsTaken();
    void lostBoard_rowsUnknownUntilTheBoardReportsAgain();

private:
    // Channels count from 1, the model's list from 0. The cast result is dereferenced unchecked,
    // so the channel must lie between 1 and ChannelCount.
    const ChannelState& row(int channel) const
    {
        return *qobject_cast<ChannelState*>(m_model->channels().at(channel - 1));
    }
    bool everyRowKnown() const;

    testsupport::PrivateSimulators m_simulators;
    // Not owned: m_simulators holds the simulator, and the pointer is set anew by init for each
    // test.
    boardsim::BoardSimulator* m_board = nullptr;
    // Raised: the board leaves its next switch request for channel 2 unanswered.
    std::shared_ptr<std::atomic<bool>> m_silenceNextWrite;
    // Declared before the host, which goes first.
    std::unique_ptr<ChannelStateModel> m_model;
    std::unique_ptr<HostControl> m_host;
};

// Leaves every test with a connected host and a model whose rows have all been read once.
void ChannelStateModelTest::init()
{
    // The request callback holds its own share of the flag, so it stays valid for as long as the
    // simulator keeps the callback.
    auto silence = std::make_shared<std::atomic<bool>>(false);
    m_silenceNextWrite = silence;
    boardsim::SimulatorOptions options;
    options.channelCount = ChannelCount;
    options.onRequest = [this, silence](const boardsim::LoggedRequest& request) {
        // A search limited to position 0 is a prefix test; it matches switching channel 2 on as
        // well as off.
        const bool write = request.line.rfind("@AE02", 0) == 0;
        // The flag is taken down by the write that uses it, so one raise silences one request. The
        // next request, whatever it is, sets the fault back to none.
        m_board->setFault(write && silence->exchange(false) ? boardsim::Fault::Silent
                                                            : boardsim::Fault::None);
    };
    m_board = &m_simulators.start(options);
    m_model = std::make_unique<ChannelStateModel>();
    m_host = std::make_unique<HostControl>();
    // Following starts before connecting, so the model hears of the board from the beginning; its
    // row count is checked as soon as the connect returns, while the readings arrive later and are
    // waited for.
    m_model->follow(*m_host);
    QVERIFY(m_host->usartConnect(QString::fromStdString(m_board->linkPath())));
    QCOMPARE(m_model->count(), ChannelCount);
    QTRY_VERIFY_WITH_TIMEOUT(everyRowKnown(), EventuallyMs);
}

void ChannelStateModelTest::cleanup()
{
    m_host.reset();
    m_model.reset();
    m_simulators.stopAll();
}

bool ChannelStateModelTest::everyRowKnown() const
{
    for (int channel = 1; channel <= ChannelCount; ++channel) {
        if (!row(channel).known())
            return false;
    }
    return true;
}

void ChannelStateModelTest::unansweredCommand_marksItsRowRefusedUntilOneIsTaken()
{
    *m_silenceNextWrite = true;
    m_host->setChannelSwitch(2);
    QTRY_VERIFY_WITH_TIMEOUT(row(2).refused(), EventuallyMs);
    // One unanswered command marks the row but must not count as a lost board.
    QVERIFY(m_host->connected());

    m_host->setCloseChannel(2);
    QTRY_VERIFY_WITH_TIMEOUT(!row(2).refused(), EventuallyMs);
    // Asks the simulator directly, so the closing command is known to have arrived and not just to
    // have been accepted by the host.
    QVERIFY(!m_board->state().channels[1].powered);
    for (int channel : {1, 3, 4})
        QVERIFY(!row(channel).refused());
}

void ChannelStateModelTest::lostBoard_rowsUnknownUntilTheBoardReportsAgain()
{
    boardsim::BoardState lit(ChannelCount);
    lit.channels[0].powered = true;
    // Changed behind the host's back, without a command, so the row can turn on only through a
    // reading of the board.
    m_board->setState(lit);
    QTRY_VERIFY_WITH_TIMEOUT(row(1).on(), EventuallyMs);

    m_board->hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!m_host->connected(), EventuallyMs);
    for (int channel = 1; channel <= ChannelCount; ++channel)
        QVERIFY(!row(channel).known());
    // The control socket still tells what was read last.
    QCOMPARE(m_model->channel(1).on, std::optional<bool>(true));
    // The rows stay in place while the board is away; their content is unknown, but their number
    // is kept.
    QCOMPARE(m_model->count(), ChannelCount);

    // Switched off while away: the rows tell what the board says now.
    m_board->setState(boardsim::BoardState(ChannelCount));
    m_board->comeBack();
    QTRY_VERIFY_WITH_TIMEOUT(m_host->connected(), EventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(everyRowKnown(), EventuallyMs);
    // Checked after the rows are known again, because a row that is still unknown would prove
    // nothing about the new state.
    QVERIFY(!row(1).on());
}

QTEST_GUILESS_MAIN(ChannelStateModelTest)
#include "ChannelStateModelTest.moc"
