/*
 * Checks placeWindow as a table: a row gives the available area of each screen, the remembered
 * geometry and the rectangle expected for a designed size of 1660x900. The data method fills the
 * rows and Qt Test calls the test method once for each. A default QRect is invalid and stands for
 * "nothing remembered", which the test method turns into nullopt. Plain rectangles go in and come
 * out, so neither a window nor an application object is needed.
 */
#include "WindowPlacement.h"

#include <QtTest>

// Where the window opens, for screens and remembered geometries.
class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void placement_fitsTheScreenItOpensOn_data();
    void placement_fitsTheScreenItOpensOn();
};

void WindowPlacementTest::placement_fitsTheScreenItOpensOn_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("placed");
    const QRect fullHd(0, 0, 1920, 1050);
    const QRect laptop(0, 0, 1366, 740);
    const QRect scaledTwice(0, 0, 960, 540);
    const QRect rightOfFullHd(1920, 0, 1280, 720);
    // The spare room is split evenly: (1920 - 1660) / 2 = 130 and (1050 - 900) / 2 = 75.
    QTest::newRow("room for the designed size: centred")
        << QList<QRect>{fullHd} << QRect() << QRect(130, 75, 1660, 900);
    QTest::newRow("small screen: its available area") << QList<QRect>{laptop} << QRect() << laptop;
    QTest::newRow("scale 2 on 1920x1080: 960x540")
        << QList<QRect>{scaledTwice} << QRect() << scaledTwice;
    QTest::newRow("panel at the top: below it")
        << QList<QRect>{QRect(0, 30, 1280, 690)} << QRect() << QRect(0, 30, 1280, 690);
    QTest::newRow("remembered on the same screen")
        << QList<QRect>{fullHd} << QRect(50, 60, 1400, 800) << QRect(50, 60, 1400, 800);
    QTest::newRow("remembered larger than the screen now: shrunk onto it")
        << QList<QRect>{laptop} << QRect(100, 100, 1660, 900) << laptop;
    // The size fits and is kept; the right edge at 1000 + 1200 = 2200 passes 1920, so x becomes
    // 1920 - 1200 = 720, and likewise y becomes 1050 - 700 = 350.
    QTest::newRow("remembered half off the screen: moved onto it")
        << QList<QRect>{fullHd} << QRect(1000, 600, 1200, 700) << QRect(720, 350, 1200, 700);
    QTest::newRow("remembered on the second screen, still there")
        << QList<QRect>{fullHd, rightOfFullHd} << QRect(2000, 10, 1100, 600)
        << QRect(2000, 10, 1100, 600);
    QTest::newRow("remembered on a screen that is gone: primary, designed size")
        << QList<QRect>{fullHd} << QRect(2000, 10, 1100, 600) << QRect(130, 75, 1660, 900);
}

void WindowPlacementTest::placement_fitsTheScreenItOpensOn()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, saved);
    QFETCH(QRect, placed);
    QCOMPARE(placeWindow(QSize(1660, 900),
                         saved.isValid() ? std::optional<QRect>(saved) : std::nullopt, screens),
             placed);
}

QTEST_APPLESS_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
