// Ports this user may not open, in the real main window: greyed in the
// port list with the hint as tooltip, and a connect to one says the same.
// Permission bits bind no root, so run as root the test runs itself again
// as the unprivileged user "nobody".
#include "Eventually.h"
#include "MainWindowFixture.h"
#include "SceneItems.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::EventuallyMs;

namespace {

const QString Hint = QStringLiteral("无权限：请将用户加入 dialout 组");

} // namespace

class PortAccessTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void portWithoutPermission_isGreyedWithTheHintAndItsConnectSaysIt();

private:
    boardsim::BoardSimulator* m_open = nullptr;
    boardsim::BoardSimulator* m_closed = nullptr;
};

void PortAccessTest::initTestCase()
{
    QVERIFY(geteuid() != 0);
    QVERIFY(isValid());
    m_open = &simulators().start(boardsim::BoardKind::Led, 4, "led-open");
    m_closed = &simulators().start(boardsim::BoardKind::Led, 4, "led-closed");
    // As a serial device of root's group dialout is to a user outside it.
    QCOMPARE(::chmod(m_closed->ptyPath().c_str(), 0), 0);
    QVERIFY(open());
}

void PortAccessTest::cleanupTestCase()
{
    close();
}

void PortAccessTest::portWithoutPermission_isGreyedWithTheHintAndItsConnectSaysIt()
{
    QQuickItem* ports = item("serialComboBox");
    click(ports);
    auto* popup = ports->property("popup").value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), EventuallyMs);
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* closedEntry = nullptr;
    QQuickItem* openEntry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QQuickItem* entry :
                 list->property("contentItem").value<QQuickItem*>()->childItems()) {
                auto* label = entry->property("contentItem").value<QQuickItem*>();
                const QString text = label ? label->property("text").toString() : QString();
                if (text == QString::fromStdString(m_closed->linkPath()))
                    closedEntry = entry;
                if (text == QString::fromStdString(m_open->linkPath()))
                    openEntry = entry;
            }
            return closedEntry && openEntry;
        }(),
        EventuallyMs);
    QCOMPARE(closedEntry->property("hint").toString(), Hint);
    QCOMPARE(openEntry->property("hint").toString(), QString());
    auto* closedText = closedEntry->property("contentItem").value<QQuickItem*>();
    auto* openText = openEntry->property("contentItem").value<QQuickItem*>();
    QVERIFY(closedText->property("color").value<QColor>()
            != openText->property("color").value<QColor>());
    // The hint as the entry's tooltip, for the mouse over it.
    const QPoint over =
        closedEntry->mapToScene(QPointF(closedEntry->width() / 2, closedEntry->height() / 2))
            .toPoint();
    QTest::mouseMove(window(), over);
    QTRY_VERIFY_WITH_TIMEOUT(closedEntry->property("hovered").toBool(), EventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(findShownText(window()->contentItem(), Hint), EventuallyMs);
    saveScreenshot(QStringLiteral("port-without-permission"));
    click(closedEntry);
    QTRY_COMPARE_WITH_TIMEOUT(ports->property("currentText").toString(),
                              QString::fromStdString(m_closed->linkPath()), EventuallyMs);

    click(item("serialControl"));
    QTRY_COMPARE_WITH_TIMEOUT(item("connectionMessage")->property("text").toString(),
                              QStringLiteral("连接失败：") + Hint, EventuallyMs);
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));
}

int main(int argc, char* argv[])
{
    // Root may open any port: the test means a user who may not.
    if (geteuid() == 0) {
        // The "--" ends setpriv's own options, so that arguments such as -v2 reach the test.
        // Arguments ./PortAccessTest -v2 become setpriv --reuid=65534 --regid=65534 --clear-groups
        // -- ./PortAccessTest -v2.
        std::vector<char*> command{const_cast<char*>("setpriv"), const_cast<char*>("--reuid=65534"),
                                   const_cast<char*>("--regid=65534"),
                                   const_cast<char*>("--clear-groups"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            command.push_back(argv[i]);
        // execvp finds the end of the arguments by this null pointer.
        command.push_back(nullptr);
        // Root's home is not nobody's to read.
        qputenv("HOME", "/tmp");
        // On success this never returns: the new process starts main again with another user id
        // and skips this branch. The lines after it run only when setpriv could not be started.
        execvp("setpriv", command.data());
        std::perror("setpriv");
        return 1;
    }
    QGuiApplication app(argc, argv);
    PortAccessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PortAccessTest.moc"
