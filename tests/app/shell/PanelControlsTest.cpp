// The channel panels' small controls in the real window, driven by the
// keyboard, the mouse and its wheel, judged at the board simulators.
#include "ControlObjectSet.h"
#include "Eventually.h"
#include "MainWindowFixture.h"
#include "SceneItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <string>

namespace {

using testsupport::EventuallyMs;
using testsupport::eventuallyReceived;
using testsupport::received;

// Both simulators and the states pushed to them are built with this count. Panels and commands
// number channels from 1, the channels vector from 0, so panel 2 is channels[1].
const int ChannelCount = 4;

// With the search position fixed at 0, rfind can match only at the very start, so the rest of the
// line is not scanned. A line shorter than the prefix gives npos and so false; an empty prefix
// matches any line.
bool startsWith(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// Counts by prefix so that a test can leave the value open: "@AW01" counts "@AW010070" and any
// other intensity sent to channel 1, which would show up as a count above 1.
int countStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return startsWith(line, prefix); }));
}

// The nearest of item and its ancestors that draws a focus mark, and the mark.
QQuickItem* focusMarkOf(QQuickItem* item)
{
    // The focus may sit on an inner part, such as the text field of a spin box, while the mark
    // belongs to the control around it. So each level's direct children are searched before going
    // one parent up, and the nearest mark wins.
    for (; item; item = item->parentItem()) {
        for (QQuickItem* child : item->childItems())
            if (child->objectName() == QStringLiteral("focusMark"))
                return child;
    }
    // Reached when the top item has been passed, and also for a null item. The keyboard test turns
    // it into a failure that names the focused item and its class.
    return nullptr;
}

// Walks the tree depth first and appends to marks, so the caller starts with an empty list. An
// item that is not visible ends the walk there: in Qt Quick its children are not visible either.
void collectShownMarks(QQuickItem* item, QList<QQuickItem*>& marks)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == QStringLiteral("focusMark"))
        marks << item;
    for (QQuickItem* child : item->childItems())
        collectShownMarks(child, marks);
}

} // namespace

// One window and two simulated boards serve all the tests. Each test connects for itself, and
// cleanup() resets the fixture after it, so a test must not count on what an earlier one left
// behind.
class PanelControlsTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    // Qt Test finds these three by name: the first runs once before all tests, the second once
    // after them, and cleanup() after each test function and each data row, even when it failed.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void keyboard_marksTheFocusAndSpaceOrEnterActOnTheFocusedControlOnly();
    // A slot ending in _data fills the table for the slot of the same name without the suffix,
    // which then runs once per row. Renaming one means renaming both.
    void backgroundClick_takesOrRefusesTheTypedEntryAsTabDoes_data();
    void backgroundClick_takesOrRefusesTheTypedEntryAsTabDoes();
    void wheelOnSlider_movesAStepANotchAndSendsOnceWhenItStops();
    void refusedEntry_saysWhyUntilMendedOrTheBoardReconnects();
    void knobMode_leavesTheIntensityToTheKnobAndShowsTheBoardsValue();
    void dutyAndPeriod_showWhatGoesOutAndAPeriodWaitsForPulseWidth();
    void pulseOutput_isSwitchedOffByEveryAllOffPath_data();
    void pulseOutput_isSwitchedOffByEveryAllOffPath();
    void pulseState_isForgottenAtDisconnectAndChangeOfBoard();

private:
    QString textOf(QQuickItem* shown) const;
    void choose(QQuickItem* comboBox, const QString& text);
    // Switches the panel's pulse-width output and waits until the board took it.
    void switchPulseWidth(int channel, bool on);
    void wheel(QQuickItem* target, int notches);

    // Not owned: these point at the simulators that the fixture's simulators() started, and are
    // set in initTestCase() before any test uses them.
    boardsim::BoardSimulator* m_led = nullptr;
    boardsim::BoardSimulator* m_laser = nullptr;
};

// A failed check here makes Qt Test skip all the test functions, so none of them meets a null
// board pointer or a window that did not open. The LED board is started first and the laser board
// second, matching the 0 and 1 the tests hand to connectTo().
void PanelControlsTest::initTestCase()
{
    QVERIFY(isValid());
    m_led = &simulators().start(boardsim::BoardKind::Led, ChannelCount, "led-panel");
    m_laser = &simulators().start(boardsim::BoardKind::Laser, ChannelCount, "laser-panel");
    QVERIFY(open());
}

void PanelControlsTest::cleanupTestCase()
{
    close();
}

void PanelControlsTest::cleanup()
{
    reset();
}

// For a control whose contentItem property holds an item, such as a spin box, the text is read
// from that item. A plain text item has no such property, the conversion gives null, and its own
// text is read instead.
QString PanelControlsTest::textOf(QQuickItem* shown) const
{
    QQuickItem* field = shown->property("contentItem").value<QQuickItem*>();
    return (field ? field : shown)->property("text").toString();
}

// Picks an entry as a user would: open the list, find the entry's item, click it, wait for the box
// to show it. A failed check returns from this helper alone; the calling test goes on with the
// failure recorded.
void PanelControlsTest::choose(QQuickItem* comboBox, const QString& text)
{
    click(comboBox);
    // A Qt Quick Controls popup is a QObject and not an item, so it is read as one; its
    // contentItem is the list that holds the entries.
    auto* popup = comboBox->property("popup").value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), EventuallyMs);
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    const int index = comboIndexOf(comboBox, text);
    QVERIFY(index >= 0);
    QQuickItem* entry = nullptr;
    // A successful invokeMethod says only that the call was made. The list returns null for an
    // entry whose item is not created yet, so the call is repeated until there is an item to
    // click.
    QTRY_VERIFY_WITH_TIMEOUT(QMetaObject::invokeMethod(list, "itemAtIndex",
                                                       Q_RETURN_ARG(QQuickItem*, entry),
                                                       Q_ARG(int, index))
                                 && entry,
                             EventuallyMs);
    click(entry);
    QTRY_COMPARE_WITH_TIMEOUT(comboBox->property("currentText").toString(), text, EventuallyMs);
}

// The click toggles, so on is the state expected afterwards and not a command: with true on an
// output already on, the click would switch it off and the wait would time out. The label names
// what the next click does, hence "关" while the output is on.
void PanelControlsTest::switchPulseWidth(int channel, bool on)
{
    QQuickItem* pulseSwitch = inPanel(channel, "dutySwitch");
    click(pulseSwitch);
    QTRY_COMPARE_WITH_TIMEOUT(pulseSwitch->property("text").toString(),
                              on ? QStringLiteral("关") : QStringLiteral("开"), EventuallyMs);
}

// Sends one event per notch to the window at the target's centre, so Qt Quick delivers it to
// whatever lies there. An angle delta of 120 is one ordinary notch, positive meaning up.
// sendEvent() returns after the event is handled, so the caller can check the effect at once.
void PanelControlsTest::wheel(QQuickItem* target, int notches)
{
    const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    for (int notch = 0; notch < notches; ++notch) {
        QWheelEvent event(at, window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window(), &event);
    }
}

void PanelControlsTest::keyboard_marksTheFocusAndSpaceOrEnterActOnTheFocusedControlOnly()
{
    QVERIFY(connectTo(*m_led, 0));
    // The label "开" means that channel 1 is off and the switch offers to turn it on. The Return at
    // the end relies on this to produce "@AE01T".
    QTRY_COMPARE_WITH_TIMEOUT(inPanel(1, "switchControl")->property("text").toString(),
                              QStringLiteral("开"), EventuallyMs);
    // Gives the Tab walk a known starting point outside the controls.
    click(item("backgroundFocus"));
    // Every control Tab reaches shows the one mark in the window.
    QStringList reached;
    QQuickItem* releaseBox = item("allOffOnReleaseBox");
    QQuickItem* firstSwitch = inPanel(1, "switchControl");
    bool releaseBoxReached = false;
    // The walk ends at the first channel switch that Tab reaches; the limit of 80 presses keeps it
    // from running on if the focus goes round without getting there.
    for (int press = 0; press < 80 && !reached.contains(QStringLiteral("switchControl")); ++press) {
        QTest::keyClick(window(), Qt::Key_Tab);
        QQuickItem* focused = window()->activeFocusItem();
        QVERIFY(focused);
        QQuickItem* mark = focusMarkOf(focused);
        QVERIFY2(mark,
                 qPrintable(focused->objectName() + " " + focused->metaObject()->className()));
        QList<QQuickItem*> shown;
        collectShownMarks(window()->contentItem(), shown);
        // Comparing whole lists checks two things: the focused control's mark is really shown, and
        // no other mark in the window is.
        QCOMPARE(shown, QList<QQuickItem*>{mark});
        // The mark's parent is the control itself, so its name is recorded and not that of an
        // inner part holding the focus.
        reached << mark->parentItem()->objectName();
        // The flag lets Space act once. Were the walk to come by the box again, a second Space
        // would check it again and the later checks for an unchecked box would fail.
        if (mark->parentItem() == releaseBox && !releaseBoxReached) {
            releaseBoxReached = true;
            saveScreenshot(QStringLiteral("focus-mark-check-box"));
            // Space acts on the marked box alone.
            QTest::keyClick(window(), Qt::Key_Space);
            QVERIFY(!releaseBox->property("checked").toBool());
        }
    }
    for (const char* control : {"serialControl", "controlModeCbx", "allOffButton",
                                "allOffOnReleaseBox", "lightValueSpinbox", "lightSlider"})
        QVERIFY2(reached.contains(QString::fromLatin1(control)), control);
    // Four panels have a control named switchControl, so the name alone does not tell which one
    // was reached; this pins it to panel 1.
    QCOMPARE(window()->activeFocusItem(), firstSwitch);
    saveScreenshot(QStringLiteral("focus-mark-panel-switch"));
    // Enter acts on the marked switch alone: the board hears it, the box stays.
    QTest::keyClick(window(), Qt::Key_Return);
    QVERIFY(eventuallyReceived(*m_led, "@AE01T"));
    QVERIFY(!releaseBox->property("checked").toBool());
    QVERIFY(!received(*m_led, "@AE02T"));
}

void PanelControlsTest::backgroundClick_takesOrRefusesTheTypedEntryAsTabDoes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("request"); // empty: refused
    // The command carries the channel in two digits and the intensity in tenths in four: 22.2
    // becomes 222, so channel 1 gets "@AW01" followed by "0222".
    QTest::newRow("22.2 is taken") << "22.2"
                                   << "@AW010222";
    QTest::newRow("0.05 is refused") << "0.05"
                                     << "";
}

void PanelControlsTest::backgroundClick_takesOrRefusesTheTypedEntryAsTabDoes()
{
    QFETCH(QString, typed);
    QFETCH(QString, request);
    QVERIFY(connectTo(*m_led, 0));
    QQuickItem* box = inPanel(1, "lightValueSpinbox");
    // The box shows 0.0 before anything is typed, so a 22.2 seen later can come only from the
    // entry.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(box), QStringLiteral("0.0"), EventuallyMs);
    typeWithoutCommit(box, typed);
    // Cleared after the typing and before the click, so the requests looked at below start with
    // what the click causes.
    m_led->clearRequests();
    // The dark space between two panels is the window's background.
    const QRectF first = item("rect1")->mapRectToScene(item("rect1")->boundingRect());
    // Five pixels right of the first panel's edge, at half its height. The gap between the panels
    // has to be wider than that, or the click lands on the second panel.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(first.right()) + 5, int(first.center().y())));
    QVERIFY(!box->hasActiveFocus());
    if (!request.isEmpty()) {
        QVERIFY(eventuallyReceived(*m_led, request.toStdString()));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(box), typed, EventuallyMs);
        return;
    }
    QVERIFY(box->property("refused").toBool());
    // The message names the channel, the typed text and the rule broken. It is spelled out for
    // 0.05, so another refused row would need its own expected text.
    QCOMPARE(item("connectionMessage")->property("text").toString(),
             QStringLiteral("通道 1：“0.05”未被接受：最多一位小数"));
    // The next entry taken is the first intensity the board hears: commands go
    // out in the order they were posted.
    typeWithoutCommit(box, QStringLiteral("7"));
    QTest::keyClick(window(), Qt::Key_Tab);
    QVERIFY(eventuallyReceived(*m_led, "@AW010070"));
    QCOMPARE(countStartingWith(m_led->requests().lines(), "@AW01"), 1);
    QCOMPARE(item("connectionMessage")->property("text").toString(), QString());
}

void PanelControlsTest::wheelOnSlider_movesAStepANotchAndSendsOnceWhenItStops()
{
    QVERIFY(connectTo(*m_led, 0));
    boardsim::BoardState state(ChannelCount);
    state.channels[1].intensityTenths = 400;
    // The new state replaces the whole board state; the window is not told, and the wait below
    // lasts until the slider shows the board's 40.0. Without it the notches would count from an
    // older value.
    m_led->setState(state);
    QQuickItem* slider = inPanel(2, "lightSlider");
    QTRY_COMPARE_WITH_TIMEOUT(slider->property("value").toDouble(), 40.0, EventuallyMs);
    m_led->clearRequests();
    wheel(slider, 3);
    // Three notches of 1.0 each take 40.0 to 43.0. The slider moves at once, so no wait is needed
    // here, while the command follows later.
    QCOMPARE(slider->property("value").toDouble(), 43.0);
    QVERIFY(eventuallyReceived(*m_led, "@AW020430"));
    QTRY_COMPARE_WITH_TIMEOUT(m_led->state().channels[1].intensityTenths, 430, EventuallyMs);
    // A command per notch would add "@AW020410" and "@AW020420" and make this 3.
    QCOMPARE(countStartingWith(m_led->requests().lines(), "@AW02"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(inPanel(2, "lightValueSpinbox")), QStringLiteral("43.0"),
                              EventuallyMs);
}

void PanelControlsTest::refusedEntry_saysWhyUntilMendedOrTheBoardReconnects()
{
    QVERIFY(connectTo(*m_led, 0));
    QQuickItem* box = inPanel(3, "lightValueSpinbox");
    QQuickItem* message = item("connectionMessage");
    QTRY_COMPARE_WITH_TIMEOUT(textOf(box), QStringLiteral("0.0"), EventuallyMs);
    // One entry for each rule: 5.55 has two decimals, 101 lies above the range, abc is no number.
    // From the second on, the box is already refused, so the new reason has to replace the old
    // one.
    const struct {
        const char* typed;
        const char* rule;
    } refusals[] = {{"5.55", "最多一位小数"}, {"101", "0–100"}, {"abc", "只能输入 0–100 的数字"}};
    for (const auto& refusal : refusals) {
        typeWithoutCommit(box, QString::fromUtf8(refusal.typed));
        QTest::keyClick(window(), Qt::Key_Tab);
        QVERIFY(box->property("refused").toBool());
        QCOMPARE(box->property("refusalReason").toString(), QString::fromUtf8(refusal.rule));
        QCOMPARE(message->property("text").toString(),
                 QStringLiteral("通道 3：“%1”未被接受：%2")
                     .arg(QString::fromUtf8(refusal.typed), QString::fromUtf8(refusal.rule)));
    }
    // The pointer on the red box shows the rule too.
    auto* tip = box->findChild<QObject*>(QStringLiteral("refusalTip"));
    QVERIFY(tip);
    // Four pixels below the top edge, at half the width. The tip then gives the rule for abc, the
    // last entry refused.
    QTest::mouseMove(window(), box->mapToScene(QPointF(box->width() / 2, 4)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(tip->property("visible").toBool(), EventuallyMs);
    QCOMPARE(tip->property("text").toString(), QStringLiteral("只能输入 0–100 的数字"));
    saveScreenshot(QStringLiteral("refused-entry-says-why"));

    // Mended: the frame and the message go, the board takes the value.
    typeWithoutCommit(box, QStringLiteral("5.5"));
    QTest::keyClick(window(), Qt::Key_Tab);
    QVERIFY(!box->property("refused").toBool());
    QCOMPARE(message->property("text").toString(), QString());
    QVERIFY(eventuallyReceived(*m_led, "@AW030055"));
    // The board's report of it comes first, read back after the write (two
    // reads of channel 3 after it: one then went back to the window), so
    // that it cannot meet the next entry.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // One copy of the requests is searched, so both iterators belong to the same vector.
            // While the write is not there yet, find() gives the end, the count over the empty
            // range is 0 and the condition is tried again.
            const std::vector<std::string> lines = m_led->requests().lines();
            const auto written = std::find(lines.begin(), lines.end(), "@AW030055");
            return std::count(written, lines.end(), std::string("@AR03")) >= 2;
        }(),
        EventuallyMs);

    // Refused again, then the board goes and comes back: the refusal goes with it.
    typeWithoutCommit(box, QStringLiteral("0.05"));
    QTest::keyClick(window(), Qt::Key_Tab);
    QVERIFY(box->property("refused").toBool());
    m_led->hangUp();
    // "连接" offers to connect, so the window has noticed the loss. After comeBack() the label turns
    // to "断开" without a click: the window reconnects by itself.
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("连接"), EventuallyMs);
    m_led->comeBack();
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("断开"), EventuallyMs);
    QVERIFY(!box->property("refused").toBool());
    QCOMPARE(box->property("textBorderColor").value<QColor>(), QColor("#00FF00"));
    // The value the board took before the loss returns, not the refused 0.05.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(box), QStringLiteral("5.5"), EventuallyMs);
}

void PanelControlsTest::knobMode_leavesTheIntensityToTheKnobAndShowsTheBoardsValue()
{
    QVERIFY(connectTo(*m_led, 0));
    QQuickItem* box = inPanel(1, "lightValueSpinbox");
    QQuickItem* slider = inPanel(1, "lightSlider");
    choose(item("controlModeCbx"), QStringLiteral("旋钮控制光强"));
    QVERIFY(eventuallyReceived(*m_led, "@AM0"));
    QVERIFY(!box->isEnabled());
    QVERIFY(!slider->isEnabled());
    // The knob sets 33.3 %: the panel shows what the board reports.
    boardsim::BoardState knobbed(ChannelCount);
    // 333 tenths on channels[0] are the 33.3 expected in panel 1.
    knobbed.channels[0].intensityTenths = 333;
    m_led->setState(knobbed);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(box), QStringLiteral("33.3"), EventuallyMs);
    QCOMPARE(inPanel(1, "intensityText")->property("text").toString(), QStringLiteral("33.3"));
    // The pointer on the disabled controls says why.
    QQuickItem* reason = inPanel(1, "knobReason");
    QTest::mouseMove(window(), slider->mapToScene(QPointF(slider->width() / 2, 5)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(reason->property("containsMouse").toBool(), EventuallyMs);
    QCOMPARE(reason->property("reason").toString(),
             QStringLiteral("旋钮控制光强：光强由板卡上的旋钮设定"));
    saveScreenshot(QStringLiteral("knob-mode-panel"));
    // Leaves only what is sent from here on, so the count of "@AW" below covers the clicks and
    // notches made in knob mode, for any channel.
    m_led->clearRequests();
    // The spin box's up property is an object of its own, and its indicator is the button that
    // raises the value.
    click(box->property("up").value<QObject*>()->property("indicator").value<QQuickItem*>());
    wheel(slider, 2);
    click(slider);
    // Anything the clicks had posted would have gone out before the mode.
    choose(item("controlModeCbx"), QStringLiteral("串口控制光强"));
    QVERIFY(eventuallyReceived(*m_led, "@AM1"));
    QCOMPARE(countStartingWith(m_led->requests().lines(), "@AW"), 0);
    QVERIFY(box->isEnabled() && slider->isEnabled());
    click(box->property("up").value<QObject*>()->property("indicator").value<QQuickItem*>());
    // One step up from the knob's 33.3 gives 34.3, sent as 0343. This also shows that the box
    // steps from the board's value and that the clicks in knob mode left nothing behind: one of
    // them would have made it higher.
    QVERIFY(eventuallyReceived(*m_led, "@AW010343"));
}

void PanelControlsTest::dutyAndPeriod_showWhatGoesOutAndAPeriodWaitsForPulseWidth()
{
    QVERIFY(connectTo(*m_led, 0));
    QQuickItem* dutyBox = inPanel(2, "dutySpinbox");
    QCOMPARE(textOf(dutyBox), QStringLiteral("50"));
    QCOMPARE(inPanel(2, "dutySlider")->property("value").toInt(), 50);
    QCOMPARE(inPanel(2, "dutyText")->property("text").toString(), QStringLiteral("50"));

    // A period changed while the output is off waits, and says so.
    QQuickItem* periodBox = inPanel(2, "periodSpinbox");
    typeWithoutCommit(periodBox, QStringLiteral("40"));
    QTest::keyClick(window(), Qt::Key_Tab);
    QQuickItem* waiting = inPanel(2, "periodWaitingText");
    QVERIFY(waiting->isVisible());
    QCOMPARE(waiting->property("text").toString(), QStringLiteral("开启 PWM 时生效"));
    // The on time is the period times the duty: 50 % of 40 ms is 20.0 ms. It follows the typed
    // period at once, although the board has not been sent it.
    QCOMPARE(inPanel(2, "onTimeText")->property("text").toString(), QStringLiteral("20.0 ms"));
    saveScreenshot(QStringLiteral("period-waiting"));

    // Switched on: the waiting period and the shown duty go out, then the
    // output; nothing of the period went out before.
    switchPulseWidth(2, true);
    // The requests were not cleared in this test, so the search below also covers everything sent
    // before the period was typed.
    const auto lines = m_led->requests().lines();
    const auto period = std::find(lines.begin(), lines.end(), "@AP020040");
    QVERIFY(period != lines.end());
    // Everything ahead of the period command. Neither a switching of output 2 nor another period
    // for it may be among it.
    const std::vector<std::string> before(lines.begin(), period);
    QCOMPARE(countStartingWith(before, "@AI02") + countStartingWith(before, "@AP02"), 0);
    // Searching from the period onwards makes the order part of the check: a duty or switch-on
    // sent earlier would not be found. 50 % goes out as 500 tenths.
    QVERIFY(std::find(period, lines.end(), "@AD020500") != lines.end());
    QVERIFY(std::find(period, lines.end(), "@AI02T") != lines.end());
    QVERIFY(!waiting->isVisible());
    // A copy, so the three checks below look at one and the same moment of the board.
    const boardsim::ChannelState second = m_led->state().channels[1];
    QCOMPARE(second.period, 40);
    QCOMPARE(second.duty, 500);
    QVERIFY(second.outputEnabled);

    // With the output on a period goes out alone: the board takes it so.
    m_led->clearRequests();
    typeWithoutCommit(periodBox, QStringLiteral("80"));
    QTest::keyClick(window(), Qt::Key_Tab);
    QVERIFY(eventuallyReceived(*m_led, "@AP020080"));
    QVERIFY(!received(*m_led, "@AI02F"));
    QVERIFY(m_led->state().channels[1].outputEnabled);
    // The slider and the box are one value.
    typeWithoutCommit(dutyBox, QStringLiteral("25"));
    QTest::keyClick(window(), Qt::Key_Tab);
    QVERIFY(eventuallyReceived(*m_led, "@AD020250"));
    QCOMPARE(inPanel(2, "dutySlider")->property("value").toInt(), 25);
    // 25 % of 80 ms is 20.0 ms again. With the old duty of 50 % it would be 40.0, so the figure
    // does follow the new duty.
    QCOMPARE(inPanel(2, "onTimeText")->property("text").toString(), QStringLiteral("20.0 ms"));
}

// The row name is what the test log shows; the path value selects the branch in the test and has
// to match the strings compared there.
void PanelControlsTest::pulseOutput_isSwitchedOffByEveryAllOffPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("全部关闭") << "allOffButton";
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("a run's stop") << "runStop";
    QTest::newRow("a run's own switch-off") << "runEnd";
    QTest::newRow("a lost run's channels when the board is back") << "runLost";
}

void PanelControlsTest::pulseOutput_isSwitchedOffByEveryAllOffPath()
{
    QFETCH(QString, path);
    QVERIFY(connectTo(*m_led, 0));
    switchPulseWidth(3, true);
    QVERIFY(m_led->state().channels[2].outputEnabled);
    QCOMPARE(findSceneItem(inPanel(3, "pulseLamp"), QStringLiteral("lampDisc"))
                 ->property("color")
                 .value<QColor>(),
             QColor("#00FF00"));
    // While the pulse output is on, the channel's ordinary switch is disabled; the end of the test
    // checks that it comes back.
    QVERIFY(!inPanel(3, "switchControl")->isEnabled());
    if (path == QStringLiteral("allOffButton"))
        saveScreenshot(QStringLiteral("pulse-width-lamp-on"));
    m_led->clearRequests();
    if (path == QStringLiteral("allOffButton")) {
        click(item("allOffButton"));
    } else if (path == QStringLiteral("disconnect")) {
        QVERIFY(disconnectBoard());
    } else {
        // The run lights channel 3 for a moment, or for long and is stopped.
        const qint64 onMs = path == QStringLiteral("runEnd") ? 200 : 60000;
        objects().sequencer.addChannelSeqMs(QStringLiteral("pulse"), 3, true, 20.0f, onMs, 0);
        objects().sequencer.addSeq();
        objects().sequencer.sequenceStart();
        QVERIFY(eventuallyReceived(*m_led, "@AE03T"));
        if (path == QStringLiteral("runStop"))
            click(item("stopButton"));
        if (path == QStringLiteral("runLost")) {
            // Lost once the run has heard its switch-on taken.
            QTRY_COMPARE_WITH_TIMEOUT(inPanel(3, "switchControl")->property("text").toString(),
                                      QStringLiteral("关"), EventuallyMs);
            m_led->hangUp();
            QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                                      QStringLiteral("连接"), EventuallyMs);
            // The start button being enabled again shows that the window has given up the run.
            // Clearing after that leaves "@AI03F" below to come from the time after the board's
            // return.
            QTRY_VERIFY_WITH_TIMEOUT(item("startButton")->isEnabled(), EventuallyMs);
            m_led->clearRequests();
            m_led->comeBack();
        }
    }
    QVERIFY(eventuallyReceived(*m_led, "@AI03F"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_led->state().channels[2].outputEnabled, EventuallyMs);
    // An all-off switches every output off, whatever the window knew of it;
    // a run's switch-off only the output that is on.
    const bool everyOutput =
        path == QStringLiteral("allOffButton") || path == QStringLiteral("disconnect");
    // Output 4 was not switched on by this test, which makes it the one to tell the paths apart:
    // an all-off sends "@AI04F" all the same, a run's switch-off must leave it out.
    QVERIFY(everyOutput ? eventuallyReceived(*m_led, "@AI04F") : !received(*m_led, "@AI04F"));
    // After a disconnect there is no board whose state the panel could show, so that row ends with
    // the checks at the board.
    if (path != QStringLiteral("disconnect")) {
        QTRY_COMPARE_WITH_TIMEOUT(inPanel(3, "dutySwitch")->property("text").toString(),
                                  QStringLiteral("开"), EventuallyMs);
        QVERIFY(inPanel(3, "switchControl")->isEnabled());
    }
}

void PanelControlsTest::pulseState_isForgottenAtDisconnectAndChangeOfBoard()
{
    // The setting off: the disconnect leaves the output on at the board.
    click(item("allOffOnReleaseBox"));
    QVERIFY(!item("allOffOnReleaseBox")->property("checked").toBool());
    QVERIFY(connectTo(*m_led, 0));
    switchPulseWidth(3, true);
    QVERIFY(!inPanel(3, "switchControl")->isEnabled());
    QTest::mouseMove(window(),
                     inPanel(3, "switchControl")
                         ->mapToScene(QPointF(inPanel(3, "switchControl")->width() / 2, 5))
                         .toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(inPanel(3, "switchReason")->property("containsMouse").toBool(),
                             EventuallyMs);
    QCOMPARE(inPanel(3, "switchReason")->property("reason").toString(),
             QStringLiteral("PWM 开启时由 PWM 控制通道；先关闭 PWM"));
    QVERIFY(disconnectBoard());
    // Gives the test its point: the board still has the output on while the window is about to
    // forget it.
    QVERIFY(m_led->state().channels[2].outputEnabled);

    // The laser board connected next has a switch on channel 3 like the others.
    QVERIFY(connectTo(*m_laser, 1));
    QQuickItem* thirdSwitch = inPanel(3, "switchControl");
    QVERIFY(thirdSwitch->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(thirdSwitch->property("text").toString(), QStringLiteral("开"),
                              EventuallyMs);
    click(thirdSwitch);
    // Being enabled is not enough; the laser board has to receive the switch-on for its channel 3.
    QVERIFY(eventuallyReceived(*m_laser, "@AE03T"));
    QVERIFY(disconnectBoard());

    // And the LED board again: nothing of the old output is assumed.
    m_led->clearRequests();
    QVERIFY(connectTo(*m_led, 0));
    QVERIFY(inPanel(3, "switchControl")->isEnabled());
    QCOMPARE(inPanel(3, "dutySwitch")->property("text").toString(), QStringLiteral("开"));
    // Grey is the lamp's off colour here, against the green "#00FF00" that the all-off test
    // expects while the output is on.
    QCOMPARE(findSceneItem(inPanel(3, "pulseLamp"), QStringLiteral("lampDisc"))
                 ->property("color")
                 .value<QColor>(),
             QColor("#444444"));
}

// Supplies main() with the application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PanelControlsTest)
#include "PanelControlsTest.moc"
