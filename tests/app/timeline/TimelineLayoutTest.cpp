// What a timeline shows of a set of sequences, and its time axis.
#include "TimelineLayout.h"
#include "TimelineAxis.h"
#include "TimelineSource.h"

#include <QtTest>

// Each private slot runs as its own test. The class is declared in a .cpp file, so its moc output
// has to be included at the end, or the Q_OBJECT code would be undefined at link time.
class TimelineLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void editorList_givesBarsFromThePlanAndRowsByChannel()
    {
        // Sequence A: channel 2 waits 1 s, lit 0.5 s; channel 9 (no such channel on a
        // 4-channel board) at once for 2 s; an unused step. Sequence B follows A's end.
        const QByteArray json = R"([
            {"seqName": "A", "subNode": [
                {"subChannel": 2, "subUse": true, "subValue": 12.5, "subRunTime": 0.5, "subWaitTime": 1},
                {"subChannel": 9, "subUse": true, "subValue": 40, "subRunTime": 2, "subWaitTime": 0},
                {"subChannel": 3, "subUse": false, "subValue": 10, "subRunTime": 5, "subWaitTime": 0}]},
            {"seqName": "B", "subNode": [
                {"subChannel": 1, "subUse": true, "subValue": 100, "subRunTime": 0.25, "subWaitTime": 0.125}]}
        ])";
        const TimelineLayout layout = layoutTimeline(sequencesFromEditorJson(json), 4);
        // 2000 ms for A, set by channel 9, then 125 ms wait and 250 ms lit in B. Counting the
        // unused 5 s step would stretch A to 5000 ms.
        QCOMPARE(layout.lengthMs, qint64(2375));
        // Four board rows plus one extra, index 4, for channels the board lacks.
        QCOMPARE(layout.rowCount(), 5);
        QVERIFY(layout.isForeignRow(4));
        QCOMPARE(int(layout.sequences.size()), 2);
        QCOMPARE(layout.sequences[1].name, QStringLiteral("B"));
        QCOMPARE(layout.sequences[1].startMs, qint64(2000));
        QCOMPARE(layout.sequences[1].lengthMs, qint64(375));
        QStringList bars;
        // Flattening the bars to text lets one comparison check their number, order and fields.
        // Step 1 is expected before step 0 because it lights first, at 0 ms against 1000 ms.
        for (const TimelineBar& bar : layout.bars)
            bars << QStringLiteral("s%1.%2 ch%3 row%4 %5-%6 %7")
                        .arg(bar.sequence)
                        .arg(bar.step)
                        .arg(bar.channel)
                        .arg(bar.row)
                        .arg(bar.onMs)
                        .arg(bar.offMs)
                        .arg(double(bar.intensity));
        QCOMPARE(bars.join(" | "),
                 QStringLiteral("s0.1 ch9 row4 0-2000 40 | s0.0 ch2 row1 1000-1500 12.5 | "
                                "s1.0 ch1 row0 2125-2375 100"));
    }

    // Boundary case: channel 8 is the last on an 8-channel board, so it takes zero-based row 7 and
    // no ninth row appears.
    void everyChannelOnTheBoard_needsNoForeignRow()
    {
        const QByteArray json =
            R"([{"seqName": "A", "subNode": [{"subChannel": 8, "subUse": true, "subValue": 1, "subRunTime": 1, "subWaitTime": 0}]}])";
        const TimelineLayout layout = layoutTimeline(sequencesFromEditorJson(json), 8);
        QCOMPARE(layout.rowCount(), 8);
        QCOMPARE(layout.bars.at(0).row, 7);
    }

    // Qt Test pairs this table with the test by the _data suffix, so rename both together.
    void axis_picksARoundStepWithRoomForItsLabels_data()
    {
        QTest::addColumn<double>("spanMs");
        QTest::addColumn<double>("widthPx");
        QTest::addColumn<QStringList>("labels");
        // At 0.5 px per ms, 90 px cover 180 ms, so the step is 200 ms. The label changes to
        // seconds at 1000 ms.
        QTest::newRow("milliseconds")
            << 1000.0 << 500.0
            << QStringList{"0 ms", "200 ms", "400 ms", "600 ms", "800 ms", "1.0 s"};
        // Here 90 px cover 2250 ms: a 2 s step would give only 80 px, so 5 s is expected.
        QTest::newRow("seconds") << 10000.0 << 400.0 << QStringList{"0 s", "5 s", "10 s"};
        QTest::newRow("half seconds")
            << 2000.0 << 400.0 << QStringList{"0 ms", "500 ms", "1.0 s", "1.5 s", "2.0 s"};
        QTest::newRow("minutes") << 600000.0 << 600.0 << QStringList{"0 min", "2 min", "4 min",
                                                                     "6 min", "8 min", "10 min"};
        // The last label stays "60 s", not "1 min", as the step is below a minute.
        QTest::newRow("half minutes") << 60000.0 << 200.0 << QStringList{"0 s", "30 s", "60 s"};
    }

    void axis_picksARoundStepWithRoomForItsLabels()
    {
        QFETCH(double, spanMs);
        QFETCH(double, widthPx);
        QFETCH(QStringList, labels);
        QStringList shown;
        // 90 is the least distance in pixels between ticks; a tick falling exactly on the end of
        // the span is included.
        for (const TimelineTick& tick : axisTicks(0.0, spanMs, widthPx, 90.0))
            shown << tick.label;
        QCOMPARE(shown, labels);
    }
};

QTEST_GUILESS_MAIN(TimelineLayoutTest)
#include "TimelineLayoutTest.moc"
