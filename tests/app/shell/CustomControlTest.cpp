// The custom control library from the resource bundle, in real windows.
#include "Eventually.h"
#include "SceneItems.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

using testsupport::EventuallyMs;

// Tolerates blended edges: (201, 59, 59) still counts as red, while white fails on green and blue.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// QRect's right() and bottom() are the last pixels inside, hence the inclusive loops: left 55 with
// width 110 ends at 164. The area must lie within the image.
int redPixelsIn(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += isRed(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

} // namespace

// Each test calls show() first, since item() and click() work on the window it stores; cleanup()
// then drops that window and its engine, so no control state reaches the next test.
class CustomControlTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void spinBoxWithoutColours_showsRedSidesAndRedValue();
    void consoleLine_followsButtonClickAndComboText();
    void disabledButton_keepsRestingOpacity();
    void comboBox_listsEntriesOnlyWhilePopupOpen();

private:
    // Shows a window holding `controls` (QML inside a Window), from the
    // resource root so that the library's folder import resolves.
    QQuickWindow* show(const QByteArray& controls);
    QQuickItem* item(const char* objectName) const;
    void click(QQuickItem* target);

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine, so implicit destruction, which runs in reverse order, also drops
    // the window first.
    std::unique_ptr<QQuickWindow> m_window;
};

void CustomControlTest::cleanup()
{
    // The window goes first because its QML objects still depend on the engine.
    m_window.reset();
    m_engine.reset();
}

QQuickWindow* CustomControlTest::show(const QByteArray& controls)
{
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get());
    // setData() compiles this text and uses the URL only as a base for relative imports, so
    // nothing has to exist at that address.
    component.setData("import QtQuick 2.12\n"
                      "import QtQuick.Window 2.12\n"
                      "import \"ZRCustomControl\"\n"
                      "Window {\n"
                      "    width: 320; height: 200; visible: true; color: \"black\"\n"
                          + controls + "\n}\n",
                      QUrl(QStringLiteral("qrc:/CustomControlTest.qml")));
    // The result is null if the QML fails to compile or its root is no window. QVERIFY can't be
    // used in a function that returns a value, so qFatal ends the whole run with the QML errors.
    m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!m_window)
        qFatal("%s", qPrintable(component.errorString()));
    if (!QTest::qWaitForWindowExposed(m_window.get(), EventuallyMs))
        qFatal("the test window never showed");
    return m_window.get();
}

QQuickItem* CustomControlTest::item(const char* objectName) const
{
    return findSceneItem(m_window->contentItem(), QString::fromLatin1(objectName));
}

void CustomControlTest::click(QQuickItem* target)
{
    const QPoint centre =
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
}

void CustomControlTest::spinBoxWithoutColours_showsRedSidesAndRedValue()
{
    // The second box shows the red value text on a black field.
    QQuickWindow* window = show("ZRSpinBox { x: 10; y: 10; width: 200; height: 50; value: 42 }\n"
                                "ZRSpinBox { x: 10; y: 100; width: 200; height: 50; value: 42;"
                                " mediumBackgroundColor: \"black\" }");
    QTest::qWait(100);
    const QImage image = window->grabWindow();
    // The first box spans x 10 to 209. These points lie near its left side, near its right side
    // and in the middle, so the value field is red here too and its red text could not be told
    // apart.
    QVERIFY(isRed(image.pixel(20, 20)));
    QVERIFY(isRed(image.pixel(200, 20)));
    QVERIFY(isRed(image.pixel(110, 20)));
    const QRect valueField(55, 105, 110, 40);
    QVERIFY(redPixelsIn(image, valueField) > 20);
    // The field has 110 * 40 = 4400 pixels, so 21 to 2199 red ones pass: enough for digits, too
    // few for a red background.
    QVERIFY(redPixelsIn(image, valueField) < valueField.width() * valueField.height() / 2);
}

void CustomControlTest::consoleLine_followsButtonClickAndComboText()
{
    show("ZRButton { objectName: \"button\"; x: 10; y: 10; text: \"Go\" }\n"
         "ZRComboBox { objectName: \"combo\"; x: 10; y: 60; model: [\"A\", \"B\"] }");
    // The expected message is registered before the click that causes it; the test fails if it
    // never arrives.
    QTest::ignoreMessage(QtDebugMsg, "--- clicked button: Go");
    click(item("button"));
    QTest::ignoreMessage(QtDebugMsg, "... the ComboBox currentText changed,the text is: B");
    item("combo")->setProperty("currentIndex", 1);
}

void CustomControlTest::disabledButton_keepsRestingOpacity()
{
    show("ZRButton { objectName: \"button\"; x: 10; y: 10; text: \"Go\"; enabled: false }");
    QQuickItem* background = qvariant_cast<QQuickItem*>(item("button")->property("background"));
    QVERIFY(background);
    // QCOMPARE compares doubles with a tolerance, so 0.7 needs no exact match.
    QCOMPARE(background->opacity(), 0.7);
}

void CustomControlTest::comboBox_listsEntriesOnlyWhilePopupOpen()
{
    show("ZRComboBox { objectName: \"combo\"; x: 10; y: 10; model: [\"A\", \"B\", \"C\"] }");
    QQuickItem* combo = item("combo");
    QObject* popup = qvariant_cast<QObject*>(combo->property("popup"));
    QVERIFY(popup);
    auto* list = qvariant_cast<QQuickItem*>(popup->property("contentItem"));
    QVERIFY(list);
    QCOMPARE(list->property("count").toInt(), 0);
    click(combo);
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), EventuallyMs);
    // A missing count property would also read as 0 above, so the 3 here proves that the property
    // exists.
    QCOMPARE(list->property("count").toInt(), 3);
}

QTEST_MAIN(CustomControlTest)
#include "CustomControlTest.moc"
