#include "QmlRegistration.h"

#include "HostControl.h"
#include "LoggerMode.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// The real main.qml from the resource bundle, in a real window.
class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mainDocument_showsWindowWithOneOfEachControlObject();
};

void MainWindowTest::initTestCase()
{
    registerQmlTypes();
}

void MainWindowTest::mainDocument_showsWindowWithOneOfEachControlObject()
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    QCOMPARE(engine->rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window, 10000));
    QCOMPARE(window->title(), QStringLiteral("LED Control"));
    QCOMPARE(window->size(), QSize(1660, 900));
    QCOMPARE(window->color(), QColor("#262626"));
    QCOMPARE(window->findChildren<HostControl*>().size(), 1);
    QCOMPARE(window->findChildren<SequenceRunModel*>().size(), 1);
    QCOMPARE(window->findChildren<LoggerMode*>().size(), 1);
    QCOMPARE(window->findChildren<sequenceThread*>().size(), 1);
    QPointer<HostControl> hostControl = window->findChild<HostControl*>();
    engine.reset();
    QVERIFY(hostControl.isNull());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
