/*
 * Runs a sequenceControl through lists of words, each a group of lights lit together, and checks
 * which signals it gives and in what order. word builds a map like the one QML passes, and
 * SignalTrace turns each signal into a short text such as "on:2:42.5", so that a test can compare
 * a whole run as one list. init must have accepted a list with entries before startSequence
 * succeeds. The first switch-ons come within that call; the rest arrives while the event loop
 * runs, so the tests wait for it with a timeout.
 */
#include "SequenceControl.h"
#include "Eventually.h"
#include "QtMessageCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One light of a word. The light goes on at once and stays on for lightTimeMs; waitTimeMs follows
// after that and delays the end of the word.
struct Entry {
    int devID;
    double devPower;
    int lightTimeMs;
    int waitTimeMs;
};

// A word as QML hands it over: a map holding the list "devParams".
QVariant word(const QVector<Entry>& entries)
{
    QVariantList params;
    for (const Entry& entry : entries) {
        params.append(QVariantMap{{QStringLiteral("devID"), entry.devID},
                                  {QStringLiteral("devPower"), entry.devPower},
                                  {QStringLiteral("lightTime"), entry.lightTimeMs},
                                  {QStringLiteral("waitTime"), entry.waitTimeMs}});
    }
    return QVariantMap{{QStringLiteral("devParams"), params}};
}

constexpr int eventuallyMs = testsupport::EventuallyMs;

// Every signal of the control in the order it came, as "name:argument".
class SignalTrace : public QObject {
public:
    // The four start signals share the name "on" and the four stop signals "off", since the
    // light's number comes as an argument. Must be built before startSequence, or the first
    // switch-ons are missed.
    explicit SignalTrace(sequenceControl& control)
    {
        connect(&control, &sequenceControl::startLight_1, this,
                [this](int n, double p) { add("on", n, p); });
        connect(&control, &sequenceControl::startLight_2, this,
                [this](int n, double p) { add("on", n, p); });
        connect(&control, &sequenceControl::startLight_3, this,
                [this](int n, double p) { add("on", n, p); });
        connect(&control, &sequenceControl::startLight_4, this,
                [this](int n, double p) { add("on", n, p); });
        connect(&control, &sequenceControl::stopLight_1, this, [this](int n) { add("off", n); });
        connect(&control, &sequenceControl::stopLight_2, this, [this](int n) { add("off", n); });
        connect(&control, &sequenceControl::stopLight_3, this, [this](int n) { add("off", n); });
        connect(&control, &sequenceControl::stopLight_4, this, [this](int n) { add("off", n); });
        connect(&control, &sequenceControl::updateQmlList, this, [this] { add("word"); });
        connect(&control, &sequenceControl::repeltStart, this, [this] { add("repeat"); });
        connect(&control, &sequenceControl::sequenceProgressBar, this,
                [this](int v) { add("progress", v); });
        connect(&control, &sequenceControl::sigUpdateModelButtonStatus, this,
                [this](bool s) { add("model", s); });
        connect(&control, &sequenceControl::sigUpdateStartSequenceStatus, this,
                [this](bool s) { add("start", s); });
    }

    QStringList events;

private:
    void add(const char* name) { events.append(QString::fromLatin1(name)); }
    template <typename... Args>
    void add(const char* name, Args... args)
    {
        // QVariant gives the text of each argument: 42.5 becomes "42.5", 7.0 becomes "7" and false
        // becomes "false".
        QStringList parts{QString::fromLatin1(name)};
        (parts.append(QVariant(args).toString()), ...);
        events.append(parts.join(QLatin1Char(':')));
    }
};

} // namespace

class SequenceControlTest : public QObject {
    Q_OBJECT
private slots:
    void emptyList_isRefusedAndKeepsTheWords()
    {
        sequenceControl control;
        QVERIFY(control.init({word({{1, 10.0, 10, 0}})}));
        QVERIFY(!control.init({}));
        // The refused init left the earlier list in place, so there is still a word to start.
        QVERIFY(control.startSequence());
        control.stopSequence();
    }

    void noWords_startFails()
    {
        sequenceControl control;
        QVERIFY(!control.startSequence());
        // A map without "devParams" passes init but gives nothing to run, so the refusal comes
        // only at the start.
        QVERIFY(control.init({QVariantMap{}}));
        QVERIFY(!control.startSequence());
    }

    void oneWord_switchesOnAtOnceAndOffAfterItsOnTime()
    {
        sequenceControl control;
        // With repetition off the last word ends in the two status signals; with it on,
        // repeltStart comes instead.
        control.repeltSequence(false);
        SignalTrace trace(control);
        QVERIFY(control.init({word({{2, 42.5, 30, 20}, {3, 7.0, 40, 0}})}));
        QVERIFY(control.startSequence());
        // Both lights are on when startSequence returns; light 2's wait of 20 does not delay it.
        QCOMPARE(trace.events, (QStringList{"on:2:42.5", "on:3:7"}));
        // Waits for the last signal of the run, so that the comparison below sees the complete
        // list.
        QTRY_VERIFY_WITH_TIMEOUT(trace.events.contains("start:false"), eventuallyMs);
        // Light 2 goes off after 30 ms and light 3 after 40, in that order, and the word ends only
        // when both are off.
        QCOMPARE(trace.events,
                 (QStringList{"on:2:42.5", "on:3:7", "off:2", "off:3", "word", "progress:100",
                              "model:true", "start:false"}));
    }

    void jsonObjects_areTakenLikeMaps()
    {
        sequenceControl control;
        SignalTrace trace(control);
        const QJsonObject entry{{"devID", 4}, {"devPower", 3.5}, {"lightTime", 10}};
        // QJsonObject and QJsonArray must be taken as well as the QVariant map and list that word
        // builds.
        QVERIFY(control.init({QJsonObject{{"devParams", QJsonArray{entry}}}}));
        QVERIFY(control.startSequence());
        QCOMPARE(trace.events, QStringList{"on:4:3.5"});
        control.stopSequence();
    }

    void lightOutsideOneToFour_switchesNothingButTheWordLasts()
    {
        sequenceControl control;
        SignalTrace trace(control);
        QtMessageCapture messages;
        // Lights 5 and 0 do not exist, so two messages are logged and nothing is switched. The
        // second word lasts 5 s, so it is still running when the trace is compared.
        QVERIFY(
            control.init({word({{5, 10.0, 40, 30}, {0, 10.0, 10, 0}}), word({{1, 1.0, 5000, 0}})}));
        QVERIFY(control.startSequence());
        QCOMPARE(messages.countStartingWith(QStringLiteral("no light ")), 2);
        QVERIFY(trace.events.isEmpty());
        QElapsedTimer elapsed;
        elapsed.start();
        QTRY_VERIFY_WITH_TIMEOUT(trace.events.contains("word"), eventuallyMs);
        // The first entry asks for 40 + 30 = 70 ms. The clock starts only after startSequence,
        // hence the lower bound of 60.
        QVERIFY(elapsed.elapsed() >= 60);
        QCOMPARE(trace.events, (QStringList{"word", "progress:50", "on:1:1"}));
        control.stopSequence();
    }

    void threeWords_reportProgressAndAskForRepetition()
    {
        sequenceControl control;
        SignalTrace trace(control);
        QVERIFY(control.init(
            {word({{1, 1.0, 10, 10}}), word({{2, 2.0, 10, 10}}), word({{3, 3.0, 10, 10}})}));
        QVERIFY(control.startSequence());
        QTRY_VERIFY_WITH_TIMEOUT(trace.events.contains("repeat"), eventuallyMs);
        // Progress is the share of finished words, rounded down: 100 / 3 gives 33 and 200 / 3
        // gives 66. Repetition is on unless switched off, so the run ends with "repeat".
        QCOMPARE(trace.events,
                 (QStringList{"on:1:1", "off:1", "word", "progress:33", "on:2:2", "off:2", "word",
                              "progress:66", "on:3:3", "off:3", "word", "progress:100", "repeat"}));
    }

    void receiveTime_switchesOffThatMuchEarlier_data()
    {
        QTest::addColumn<int>("receiveTimeMs");
        QTest::newRow("shorter than the on-time") << 280;
        QTest::newRow("longer than the on-time") << 500;
    }

    void receiveTime_switchesOffThatMuchEarlier()
    {
        QFETCH(int, receiveTimeMs);
        sequenceControl control;
        // With 280 the switch-off moves from 300 to 20 ms. With 500 it would lie before the
        // switch-on, and must still come before the word ends.
        control.setReceiveTime(receiveTimeMs);
        SignalTrace trace(control);
        QVERIFY(control.init({word({{1, 1.0, 300, 0}, {2, 1.0, 300, 0}})}));
        QVERIFY(control.startSequence());
        QTRY_VERIFY_WITH_TIMEOUT(trace.events.contains("off:2"), eventuallyMs);
        // Only the switch-off moves: the word itself still has its on-time to run.
        QVERIFY(!trace.events.contains("word"));
        QTRY_VERIFY_WITH_TIMEOUT(trace.events.contains("word"), eventuallyMs);
        control.stopSequence();
    }

    void entriesPastTheFourth_areIgnored()
    {
        sequenceControl control;
        SignalTrace trace(control);
        // The fifth entry repeats light 1 with another power, so it would show as "on:1:9" if it
        // were used.
        QVERIFY(control.init({word({{1, 1.0, 10, 0},
                                    {2, 1.0, 10, 0},
                                    {3, 1.0, 10, 0},
                                    {4, 1.0, 10, 0},
                                    {1, 9.0, 10, 0}})}));
        QVERIFY(control.startSequence());
        QCOMPARE(trace.events, (QStringList{"on:1:1", "on:2:1", "on:3:1", "on:4:1"}));
        control.stopSequence();
    }

    void stop_endsTheWordWithoutSwitchingOff()
    {
        sequenceControl control;
        SignalTrace trace(control);
        QVERIFY(control.init({word({{1, 1.0, 30, 0}})}));
        QVERIFY(control.startSequence());
        control.stopSequence();
        // Well past the on-time of 30 ms, so a switch-off still pending would have come by now.
        QTest::qWait(100);
        QCOMPARE(trace.events, QStringList{"on:1:1"});
    }
};

QTEST_GUILESS_MAIN(SequenceControlTest)
#include "SequenceControlTest.moc"
