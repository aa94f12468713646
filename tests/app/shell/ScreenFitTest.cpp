// The real main window on a virtual screen of the size the test is run
// with (1366×768, 1280×720, 1920×1080 at scale 2): it fits the screen, and
// connect, channel 8's switch, start and stop are reached and clicked by
// real input, scrolling with the scroll bars where the window is smaller
// than the layout; the
// board simulator shows what they did.
#include "ControlObjectSet.h"
#include "Eventually.h"
#include "LucivoVersion.h"
#include "MainWindowFixture.h"
#include "SceneItems.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

namespace {

using testsupport::EventuallyMs;

// In logical pixels, the size the window takes where the screen has room; on a smaller screen each
// side is cut to what is available.
const QSize DesignedSize(1660, 900);

} // namespace

class ScreenFitTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void window_fitsTheScreensAvailableArea();
    void connectSwitchStartAndStop_reachedByRealInputAndSeenAtTheBoard();
    void about_namesTheProjectVersion();
    void editor_liesWithinTheWindowWithItsButtons();

private:
    // Scrolls the window by dragging its scroll bars with the mouse until
    // target lies wholly in the window; false if it never does.
    bool scrollIntoView(QQuickItem* target);
    // Drags the bar's handle by offset pixels along the bar.
    void dragBar(const char* barName, qreal offset);
    bool whollyShown(QQuickItem* target) const;
    // The part of the window the layout shows through.
    QRectF view() const;
    // Scrolls target into view, then clicks it.
    void clickInView(QQuickItem* target);
    // Names the picture after the screen's size and scale.
    void saveScreenshotOfScreen(const QString& name);

    boardsim::BoardSimulator* m_board = nullptr;
};

void ScreenFitTest::initTestCase()
{
    QVERIFY(isValid());
    m_board = &simulators().start(boardsim::BoardKind::Led, 8, "led-sim");
    QVERIFY(open());
}

void ScreenFitTest::cleanupTestCase()
{
    close();
}

QRectF ScreenFitTest::view() const
{
    // The scroll bars, where shown, lie over the layout's right and bottom edges.
    QQuickItem* scroll = item("windowScroll");
    const bool across = scroll->property("contentWidth").toReal() > scroll->width();
    const bool down = scroll->property("contentHeight").toReal() > scroll->height();
    return QRectF(0, 0, window()->width() - (down ? 12 : 0),
                  window()->height() - (across ? 12 : 0));
}

bool ScreenFitTest::whollyShown(QQuickItem* target) const
{
    // Scene coordinates include the present scroll position, so the answer changes with each drag.
    const QRectF shown = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    return view().contains(shown);
}

void ScreenFitTest::dragBar(const char* barName, qreal offset)
{
    QQuickItem* bar = item(barName);
    const bool vertical = bar->property("orientation").toInt() == Qt::Vertical;
    const qreal length = vertical ? bar->height() : bar->width();
    const qreal size = bar->property("size").toReal();
    const qreal position = bar->property("position").toReal();
    const qreal target = qBound(0.0, position + offset / length, 1.0 - size);
    auto handleAt = [&](qreal at) {
        const qreal along = (at + size / 2) * length;
        const QPointF local =
            vertical ? QPointF(bar->width() / 2, along) : QPointF(along, bar->height() / 2);
        return bar->mapToScene(local).toPoint();
    };
    const QPoint from = handleAt(position);
    const QPoint to = handleAt(target);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window(), (from + to) / 2);
    QTest::mouseMove(window(), to);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
}

bool ScreenFitTest::scrollIntoView(QQuickItem* target)
{
    // One bar is dragged per pass and the target measured anew, since rounding to whole pixels can
    // leave a drag slightly short. The limit of 20 ends the loop for a target that can never fit,
    // such as one larger than the view.
    for (int step = 0; step < 20 && !whollyShown(target); ++step) {
        const QRectF shown =
            target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        const QRectF shownThrough = view();
        // The distance the layout must move, as a part of its whole length
        // times the bar's length: what the bar's handle must be dragged by.
        QQuickItem* scroll = item("windowScroll");
        // Positive moves the view down, negative up, with 10 pixels to spare. A bottom edge at 850
        // in a view 756 high gives 850 - 756 + 10 = 104; a top edge at -30 gives -40. The upper
        // edge is looked at only when the lower one already fits.
        const qreal down = shown.bottom() > shownThrough.bottom()
            ? shown.bottom() - shownThrough.bottom() + 10
            : shown.top() < 0 ? shown.top() - 10
                              : 0;
        const qreal right = shown.right() > shownThrough.right()
            ? shown.right() - shownThrough.right() + 10
            : shown.left() < 0 ? shown.left() - 10
                               : 0;
        // Height is settled before width. With 104 to move, a bar 756 high and content 900 high,
        // the handle is dragged by 104 * 756 / 900, about 87 pixels.
        if (down != 0)
            dragBar("verticalBar",
                    down * item("verticalBar")->height()
                        / scroll->property("contentHeight").toReal());
        else if (right != 0)
            dragBar("horizontalBar",
                    right * item("horizontalBar")->width()
                        / scroll->property("contentWidth").toReal());
    }
    return whollyShown(target);
}

void ScreenFitTest::clickInView(QQuickItem* target)
{
    const bool reached = scrollIntoView(target);
    const QRectF shown = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    QVERIFY2(reached,
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                            .arg(target->objectName())
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(view().width())
                            .arg(view().height())));
    click(target);
}

void ScreenFitTest::saveScreenshotOfScreen(const QString& name)
{
    const QSize screen = window()->screen()->size() * window()->screen()->devicePixelRatio();
    saveScreenshot(QStringLiteral("%1-%2x%3-scale%4")
                       .arg(name)
                       .arg(screen.width())
                       .arg(screen.height())
                       .arg(window()->devicePixelRatio()));
}

void ScreenFitTest::window_fitsTheScreensAvailableArea()
{
    const QRect available = window()->screen()->availableGeometry();
    QVERIFY2(available.contains(window()->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window()->x())
                            .arg(window()->y())
                            .arg(window()->width())
                            .arg(window()->height())));
    QCOMPARE(window()->size(), DesignedSize.boundedTo(available.size()));
    QVERIFY(window()->minimumWidth() <= 960 && window()->minimumHeight() <= 540);
    saveScreenshotOfScreen(QStringLiteral("not-connected"));
}

void ScreenFitTest::connectSwitchStartAndStop_reachedByRealInputAndSeenAtTheBoard()
{
    clickInView(item("serialControl"));
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("断开"), EventuallyMs);
    QCOMPARE(window()->title(), QStringLiteral("Lucivo – LED 光源 – led-sim"));

    QQuickItem* eighthSwitch = findSceneItem(item("channeItem8"), QStringLiteral("switchControl"));
    QTRY_COMPARE_WITH_TIMEOUT(eighthSwitch->property("text").toString(), QStringLiteral("开"),
                              EventuallyMs);
    clickInView(eighthSwitch);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->state().channels[7].powered, EventuallyMs);
    saveScreenshotOfScreen(QStringLiteral("channel-8-on"));

    // A long step on channel 1, so that the run is still on when stop is clicked.
    objects().sequencer.addChannelSeq(QStringLiteral("screen"), 1, true, 30.0f, 600, 0);
    objects().sequencer.addSeq();
    clickInView(item("startButton"));
    QTRY_VERIFY_WITH_TIMEOUT(m_board->state().channels[0].powered, EventuallyMs);
    saveScreenshotOfScreen(QStringLiteral("running"));
    clickInView(item("stopButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->state().channels[0].powered, EventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("startButton")->isEnabled(), EventuallyMs);
}

void ScreenFitTest::about_namesTheProjectVersion()
{
    clickInView(item("aboutButton"));
    const QString about = QStringLiteral("Lucivo " LUCIVO_VERSION "：多通道 LED 与激光光源控制");
    QTRY_VERIFY_WITH_TIMEOUT(findShownText(window()->contentItem(), about), EventuallyMs);
    saveScreenshotOfScreen(QStringLiteral("about"));
}

void ScreenFitTest::editor_liesWithinTheWindowWithItsButtons()
{
    clickInView(item("settingsButton"));
    QObject* editor = openedEditor();
    QVERIFY(editor);
    for (const char* button :
         {"addButton", "importButton", "exportButton", "confirmButton", "cancelButton"}) {
        QQuickItem* shown = item(button);
        const QRectF place = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        QVERIFY2(QRectF(0, 0, window()->width(), window()->height()).contains(place), button);
    }
    saveScreenshotOfScreen(QStringLiteral("editor"));
    clickInView(item("cancelButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!editor->property("visible").toBool(), EventuallyMs);
}

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
