// When a run writes each switch-on's intensity, which switches go out as
// one all-channel request, and when it reads the switch states back.
#include "RunStaging.h"
#include "RunReadBack.h"

#include <QtTest>

namespace {

// Has no flag for use, since stepsOf marks each step as used here.
struct Step {
    int channel;
    qint64 waitTimeMs;
    qint64 runTimeMs;
};

// The time allowed for one exchange with the board. The instants expected below are worked out
// from it.
const qint64 BudgetMs = 2;

SeqChannelList stepsOf(const QVector<Step>& steps)
{
    SeqChannelList list;
    for (const Step& step : steps) {
        SeqChannelItem item;
        item.channel = step.channel;
        item.bUse = true;
        item.waitTimeMs = step.waitTimeMs;
        item.runTimeMs = step.runTimeMs;
        list.append(item);
    }
    return list;
}

// "w1@0 on1@50 off1@300", "on*@50" for an all-channel switch, "rb@54" for
// a read-back.
QString actionsText(const std::vector<StagedAction>& actions)
{
    QStringList texts;
    for (const StagedAction& action : actions) {
        if (action.kind == StagedAction::Kind::ReadBack) {
            texts.append(QStringLiteral("rb@%1").arg(action.atMs));
            continue;
        }
        // The first switch stands for the whole action; an all-channel action carries several and
        // is written with a star.
        const PlannedSwitch& first = action.switches.front();
        if (action.kind == StagedAction::Kind::Intensity)
            texts.append(QStringLiteral("w%1@%2").arg(first.channel).arg(action.atMs));
        else
            texts.append(
                QStringLiteral("%1%2@%3")
                    .arg(first.bOpen ? "on" : "off")
                    .arg(action.bAllChannels ? QStringLiteral("*") : QString::number(first.channel))
                    .arg(action.atMs));
    }
    return texts.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(QVector<Step>)

class RunStagingTest : public QObject {
    Q_OBJECT
private slots:
    void staging_writesIntensitiesInGapsWhileChannelsAreOff_data()
    {
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<QString>("actions");
        QTest::newRow("lone step: written at the start")
            << QVector<Step>{{1, 50, 250}} << 8 << "w1@0 on1@50 off1@300";
        // The four writes follow each other 2 ms apart, from 0 to 6. The steps cover all 4
        // channels, so each direction shrinks to a single request.
        QTest::newRow("every channel together: written one after the other, one request each way")
            << QVector<Step>{{1, 50, 250}, {2, 50, 250}, {3, 50, 250}, {4, 50, 250}} << 4
            << "w1@0 w2@2 w3@4 w4@6 on*@50 off*@300";
        // An all-channel request would also reach channel 4, which has no step here, so each
        // channel gets its own.
        QTest::newRow("all but one channel together: a request each")
            << QVector<Step>{{1, 50, 250}, {2, 50, 250}, {3, 50, 250}} << 4
            << "w1@0 w2@2 w3@4 on1@50 on2@50 on3@50 off1@300 off2@300 off3@300";
        QTest::newRow("due at the start: no time to write ahead")
            << QVector<Step>{{1, 0, 250}} << 8 << "on1@0 off1@250";
        // The switch-on is due at 1, but a write takes 2, so none is staged ahead.
        QTest::newRow("a gap shorter than an exchange")
            << QVector<Step>{{1, 1, 250}} << 8 << "on1@1 off1@251";
        // Channel 1 goes off at 100. Its second intensity waits one exchange for that switch-off
        // and goes out at 102, long before 200.
        QTest::newRow("the channel's next step: written after its switch-off")
            << QVector<Step>{{1, 0, 100}, {1, 200, 100}} << 8
            << "on1@0 off1@100 w1@102 on1@200 off1@300";
        // Channel 1 is lit from 0 to 500, so a write ahead of 100 would change the light of the
        // step still running.
        QTest::newRow("still lit by an overlapping step: written with its switch-on")
            << QVector<Step>{{1, 0, 500}, {1, 100, 100}} << 8 << "on1@0 on1@100 off1@200 off1@500";
        // The switch-on at 0 has to carry its intensity too, so two exchanges take the line until
        // 4, when channel 2 is already due.
        QTest::newRow("no gap that keeps clear of due switches")
            << QVector<Step>{{1, 0, 3}, {2, 4, 10}} << 8 << "on1@0 off1@3 on2@4 off2@14";
        // The first switch-on takes two exchanges, so the write for channel 2 comes at 4, not at
        // 2. At 100 both channels switch, but one goes off and the other on, which a single
        // request cannot say.
        QTest::newRow("every channel, switching both ways at once: a request each")
            << QVector<Step>{{1, 0, 100}, {2, 100, 100}} << 2
            << "on1@0 w2@4 off1@100 on2@100 off2@200";
        QTest::newRow("a one-channel board: its own request")
            << QVector<Step>{{1, 10, 100}} << 1 << "w1@0 on1@10 off1@110";
    }

    void staging_writesIntensitiesInGapsWhileChannelsAreOff()
    {
        QFETCH(QVector<Step>, steps);
        QFETCH(int, channelCount);
        QFETCH(QString, actions);
        QCOMPARE(actionsText(stagePlan(planSequence(stepsOf(steps)), channelCount, BudgetMs)),
                 actions);
    }

    void readBack_afterAnInstantWhereAnExchangeFitsBeforeTheNext_data()
    {
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<QString>("actions");
        // The read-back leaves room for two exchanges after the switch-on, 50 + 2 * 2 = 54. After
        // 300 nothing follows, so there is none.
        QTest::newRow("after the switch-on and its intensity; none after the last")
            << QVector<Step>{{1, 50, 250}} << 8 << "w1@0 on1@50 rb@54 off1@300";
        // After on1 the earliest read-back would be 4, past off1 at 3; after off1 it would be 5,
        // past on2 at 4. After on2 it is 8, which fits before 14.
        QTest::newRow("only where the next instant leaves room")
            << QVector<Step>{{1, 0, 3}, {2, 4, 10}} << 8 << "on1@0 off1@3 on2@4 rb@8 off2@14";
        // One request and two intensities make three exchanges: 50 + 3 * 2 = 56.
        QTest::newRow("an all-channel switch: its request and every intensity")
            << QVector<Step>{{1, 50, 250}, {2, 50, 250}} << 2 << "w1@0 w2@2 on*@50 rb@56 off*@300";
        // The line is free again at 102, but the next write starts right there. After the
        // switch-on at 200 there is room at 204.
        QTest::newRow("an intensity written ahead right after: no room")
            << QVector<Step>{{1, 0, 100}, {1, 200, 100}} << 8
            << "on1@0 rb@4 off1@100 w1@102 on1@200 rb@204 off1@300";
    }

    void readBack_afterAnInstantWhereAnExchangeFitsBeforeTheNext()
    {
        QFETCH(QVector<Step>, steps);
        QFETCH(int, channelCount);
        QFETCH(QString, actions);
        // Read-backs are added to a finished plan, and the other actions keep their instants:
        // compare these rows with the same steps above.
        const std::vector<StagedAction> staged =
            stagePlan(planSequence(stepsOf(steps)), channelCount, BudgetMs);
        QCOMPARE(actionsText(withReadBacks(staged, BudgetMs)), actions);
    }

    void staging_allChannelSwitchCarriesEverySwitch()
    {
        // Channel 2 is given before channel 1, so that file order can be told from channel order.
        // The four actions are two intensity writes, then one switch-on and one switch-off for all
        // channels; index 2 is the switch-on.
        const std::vector<StagedAction> actions =
            stagePlan(planSequence(stepsOf({{2, 10, 100}, {1, 10, 100}})), 2, BudgetMs);
        QCOMPARE(actions.size(), std::size_t(4));
        QVERIFY(actions[2].bAllChannels);
        QCOMPARE(actions[2].switches.size(), std::size_t(2));
        QCOMPARE(actions[2].switches[0].channel, 2);
        QCOMPARE(actions[2].switches[1].channel, 1);
    }
};

QTEST_GUILESS_MAIN(RunStagingTest)
#include "RunStagingTest.moc"
