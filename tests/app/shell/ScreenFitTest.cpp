// The real main window on a virtual screen of the size the test is run
// with (1366×768, 1280×720, 1920×1080 at scale 2): it fits the screen, and
// connect, channel 8's switch, start and stop are reached and clicked by
// real input, scrolling where the window is smaller than the layout; the
// board simulator shows what they did.
#include "ControlObjectSet.h"
#include "Eventually.h"
#include "PrivateSimulators.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"
#include "SceneItems.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

using testsupport::EventuallyMs;

const QSize DesignedSize(1660, 900);

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void window_fitsTheScreensAvailableArea();
    void connectSwitchStartAndStop_reachedByRealInputAndSeenAtTheBoard();

private:
    QQuickItem* item(const char* objectName) const;
    // Scrolls the window with the mouse wheel over its scroll bars until
    // target lies wholly in the window; false if it never does.
    bool scrollIntoView(QQuickItem* target);
    bool whollyShown(QQuickItem* target) const;
    void wheel(const QPointF& at, const QPoint& angleDelta);
    void click(QQuickItem* target);
    void saveScreenshot(const QString& name);

    testsupport::PrivateSimulators m_simulators;
    boardsim::BoardSimulator* m_board = nullptr;
    std::unique_ptr<ControlObjectSet> m_objects;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
};

void ScreenFitTest::initTestCase()
{
    QVERIFY(m_simulators.isValid());
    m_board = &m_simulators.start(boardsim::BoardKind::Led, 8, "led-sim");
    ProgramFolders::setProgramNames();
    registerQmlTypes();
    m_objects = std::make_unique<ControlObjectSet>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = showMainWindow(*m_engine, *m_objects);
    QVERIFY(m_window);
    QTRY_VERIFY_WITH_TIMEOUT(
        comboIndexOf(item("serialComboBox"), QString::fromStdString(m_board->linkPath())) >= 0,
        EventuallyMs);
}

void ScreenFitTest::cleanupTestCase()
{
    m_engine.reset();
    m_objects.reset();
    m_simulators.stopAll();
}

QQuickItem* ScreenFitTest::item(const char* objectName) const
{
    QQuickItem* found = findSceneItem(m_window->contentItem(), QString::fromLatin1(objectName));
    if (!found)
        qFatal("no item %s in the main window", objectName);
    return found;
}

bool ScreenFitTest::whollyShown(QQuickItem* target) const
{
    const QRectF shown = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    // The scroll bars lie over the layout's right and bottom edges.
    const QRectF view(0, 0, m_window->width() - 12, m_window->height() - 12);
    return view.contains(shown);
}

void ScreenFitTest::wheel(const QPointF& at, const QPoint& angleDelta)
{
    QWheelEvent event(at, m_window->mapToGlobal(at.toPoint()), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &event);
    // A wheel step flicks: a press while the layout still moves only stops it.
    QQuickItem* scroll = item("windowScroll");
    QVERIFY(
        QTest::qWaitFor([scroll] { return !scroll->property("moving").toBool(); }, EventuallyMs));
}

bool ScreenFitTest::scrollIntoView(QQuickItem* target)
{
    for (int step = 0; step < 200 && !whollyShown(target); ++step) {
        const QRectF shown =
            target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        const int down = shown.bottom() > m_window->height() - 12 ? -120
            : shown.top() < 0                                     ? 120
                                                                  : 0;
        const int right = shown.right() > m_window->width() - 12 ? -120
            : shown.left() < 0                                   ? 120
                                                                 : 0;
        // Over the scroll bars, which pass the wheel to the scrolled layout.
        if (down != 0)
            wheel(QPointF(m_window->width() - 4, m_window->height() / 2.0), QPoint(0, down));
        else if (right != 0)
            wheel(QPointF(m_window->width() / 2.0, m_window->height() - 4), QPoint(right, 0));
    }
    return whollyShown(target);
}

void ScreenFitTest::click(QQuickItem* target)
{
    QVERIFY2(scrollIntoView(target), qPrintable(target->objectName()));
    const QPoint centre =
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
}

// Set LUCIVO_SCREENSHOT_DIR to look at what the operator sees.
void ScreenFitTest::saveScreenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("LUCIVO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(300);
    const QSize screen = m_window->screen()->size() * m_window->screen()->devicePixelRatio();
    QVERIFY(
        m_window->grabWindow().save(QDir(folder).filePath(QStringLiteral("%1-%2x%3-scale%4.png")
                                                              .arg(name)
                                                              .arg(screen.width())
                                                              .arg(screen.height())
                                                              .arg(m_window->devicePixelRatio()))));
}

void ScreenFitTest::window_fitsTheScreensAvailableArea()
{
    const QRect available = m_window->screen()->availableGeometry();
    QVERIFY2(available.contains(m_window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(m_window->x())
                            .arg(m_window->y())
                            .arg(m_window->width())
                            .arg(m_window->height())));
    QCOMPARE(m_window->size(), DesignedSize.boundedTo(available.size()));
    QVERIFY(m_window->minimumWidth() <= 960 && m_window->minimumHeight() <= 540);
    saveScreenshot(QStringLiteral("not-connected"));
}

void ScreenFitTest::connectSwitchStartAndStop_reachedByRealInputAndSeenAtTheBoard()
{
    click(item("serialControl"));
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("断开"), EventuallyMs);
    QCOMPARE(m_window->title(), QStringLiteral("Lucivo – LED 光源 – led-sim"));

    QQuickItem* eighthSwitch = findSceneItem(item("channeItem8"), QStringLiteral("switchControl"));
    QTRY_COMPARE_WITH_TIMEOUT(eighthSwitch->property("text").toString(), QStringLiteral("开"),
                              EventuallyMs);
    click(eighthSwitch);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->state().channels[7].powered, EventuallyMs);
    saveScreenshot(QStringLiteral("channel-8-on"));

    // A long step on channel 1, so that the run is still on when stop is clicked.
    m_objects->sequencer.addChannelSeq(QStringLiteral("screen"), 1, true, 30.0f, 600, 0);
    m_objects->sequencer.addSeq();
    click(item("startButton"));
    QTRY_VERIFY_WITH_TIMEOUT(m_board->state().channels[0].powered, EventuallyMs);
    saveScreenshot(QStringLiteral("running"));
    click(item("stopButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->state().channels[0].powered, EventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("startButton")->isEnabled(), EventuallyMs);
}

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
