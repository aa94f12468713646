// The order and due times of a sequence's switches, and the lateness figures
// of its closing run-log line.
#include "RunPlan.h"
#include "RunLateness.h"

#include <QtTest>

namespace {

// One step of a table row: channel, used or not, wait and on-time, the times in milliseconds.
struct Step {
    int channel;
    bool bUse;
    qint64 waitTimeMs;
    qint64 runTimeMs;
};

SeqChannelList stepsOf(const QVector<Step>& steps)
{
    SeqChannelList list;
    for (const Step& step : steps) {
        SeqChannelItem item;
        item.channel = step.channel;
        item.bUse = step.bUse;
        item.waitTimeMs = step.waitTimeMs;
        item.runTimeMs = step.runTimeMs;
        list.append(item);
    }
    return list;
}

// "on1@0 off1@250 ...": the plan in a form a row can state.
QString planText(const std::vector<PlannedSwitch>& plan)
{
    QStringList switches;
    for (const PlannedSwitch& planned : plan)
        switches.append(QStringLiteral("%1%2@%3")
                            .arg(planned.bOpen ? "on" : "off")
                            .arg(planned.channel)
                            .arg(planned.dueMs));
    return switches.join(QLatin1Char(' '));
}

} // namespace

// Lets the steps travel through the data columns, which hold their values as QVariant.
Q_DECLARE_METATYPE(QVector<Step>)

class RunPlanTest : public QObject {
    Q_OBJECT
private slots:
    void plan_ordersSwitchesByDueTimeThenFileOrder_data()
    {
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("lengthMs");
        QTest::newRow("no steps") << QVector<Step>{} << QString() << qint64(0);
        // Step 1 is unused, so its on-time of 5000 does not count: the length is step 2's 250.
        QTest::newRow("unused steps left out")
            << QVector<Step>{{1, false, 0, 5000}, {2, true, 0, 250}} << "on2@0 off2@250"
            << qint64(250);
        QTest::newRow("simultaneous switch-ons in file order")
            << QVector<Step>{{3, true, 0, 1000}, {1, true, 0, 1000}, {2, true, 0, 1000}}
            << "on3@0 on1@0 on2@0 off3@1000 off1@1000 off2@1000" << qint64(1000);
        // Both switches are due at 500. In the other order the channel would stay lit after the
        // sequence.
        QTest::newRow("on-time 0: switch-on first")
            << QVector<Step>{{4, true, 500, 0}} << "on4@500 off4@500" << qint64(500);
        // off1 and on2 both fall at 1000. Step 1 stands first in the file, so its switch-off goes
        // first.
        QTest::newRow("a switch-off and a switch-on due together: file order")
            << QVector<Step>{{1, true, 0, 1000}, {2, true, 1000, 1000}}
            << "on1@0 off1@1000 on2@1000 off2@2000" << qint64(2000);
        // Step 2 is over at 500, long before step 1 begins at 2000: waits count from the start of
        // the sequence, not from the end of the step before.
        QTest::newRow("later step, earlier switch")
            << QVector<Step>{{1, true, 2000, 1000}, {2, true, 0, 500}}
            << "on2@0 off2@500 on1@2000 off1@3000" << qint64(3000);
        // The on-time counts as 0, so the switch-off falls at 1000 with the switch-on, not at 1000
        // - 1000 = 0 ahead of it.
        QTest::newRow("negative on-time: off with the on")
            << QVector<Step>{{8, true, 1000, -1000}} << "on8@1000 off8@1000" << qint64(1000);
        // Only the wait is raised to 0; the on-time then runs from there, giving 1000 and not
        // -3000 + 1000 = -2000.
        QTest::newRow("negative wait: at the start")
            << QVector<Step>{{5, true, -3000, 1000}} << "on5@0 off5@1000" << qint64(1000);
    }

    void plan_ordersSwitchesByDueTimeThenFileOrder()
    {
        QFETCH(QVector<Step>, steps);
        QFETCH(QString, plan);
        QFETCH(qint64, lengthMs);
        const std::vector<PlannedSwitch> planned = planSequence(stepsOf(steps));
        QCOMPARE(planText(planned), plan);
        // The length is that of the last switch-off, and 0 for an empty plan.
        QCOMPARE(plannedLengthMs(planned), lengthMs);
    }

    void runPlan_startsEachSequenceWhereThePreviousWasPlannedToEnd()
    {
        // The first sequence ends at 1000 + 500 = 1500. The second has only an unused step and
        // takes no time, so the third starts at 1500 as well and ends at 1500 + 100 + 100 = 1700.
        SequenceList sequences{stepsOf({{1, true, 1000, 500}, {2, true, 0, 250}}),
                               stepsOf({{3, false, 0, 9000}}), stepsOf({{4, true, 100, 100}})};
        const PlannedRun run = planRun(sequences);
        QCOMPARE(run.sequenceStartMs, (std::vector<qint64>{0, 1500, 1500}));
        QCOMPARE(run.lengthMs, qint64(1700));
        QStringList switches;
        // Sequences and steps are numbered from 0, and atMs counts from the start of the run: the
        // third sequence's switch-on is at 1500 + 100 = 1600. The second sequence adds no switch
        // but keeps its number, hence s2.
        for (const RunSwitch& planned : run.switches)
            switches.append(QStringLiteral("s%1.%2%3@%4")
                                .arg(planned.sequence)
                                .arg(planned.planned.step)
                                .arg(planned.planned.bOpen ? "on" : "off")
                                .arg(planned.atMs));
        QCOMPARE(switches.join(' '),
                 QStringLiteral(
                     "s0.1on@0 s0.1off@250 s0.0on@1000 s0.0off@1500 s2.0on@1600 s2.0off@1700"));
    }

    void lateness_givesMedianAndLargest_data()
    {
        QTest::addColumn<QVector<double>>("latenessMs");
        QTest::addColumn<double>("medianMs");
        QTest::addColumn<double>("largestMs");
        // Without a single switch both figures are 0, not an error.
        QTest::newRow("none") << QVector<double>{} << 0.0 << 0.0;
        QTest::newRow("odd count") << QVector<double>{3.0, 0.5, 1.0} << 1.0 << 3.0;
        // Sorted these are 0, 1, 2 and 4; the median is the mean of the middle two, (1 + 2) / 2 =
        // 1.5. The input is unsorted, so the order of adding must not matter.
        QTest::newRow("even count") << QVector<double>{4.0, 1.0, 2.0, 0.0} << 1.5 << 4.0;
    }

    void lateness_givesMedianAndLargest()
    {
        QFETCH(QVector<double>, latenessMs);
        QFETCH(double, medianMs);
        QFETCH(double, largestMs);
        RunLateness lateness;
        for (double ms : latenessMs)
            lateness.add(ms);
        QCOMPARE(lateness.count(), latenessMs.size());
        QCOMPARE(lateness.medianMs(), medianMs);
        QCOMPARE(lateness.largestMs(), largestMs);
    }
};

QTEST_GUILESS_MAIN(RunPlanTest)
#include "RunPlanTest.moc"
