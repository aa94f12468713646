// The real start-up and main window with no folder that takes the log: the
// program beside a plain file "Log", the per-user state and data folders below it. The
// program still comes up and says so once on standard error and in the
// window's message line.
#include "PrivateSimulators.h"
#include "Startup.h"

#include <QtTest>

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>
#include <unistd.h>

namespace {

QString g_shownMessage;
QString g_screenshotPath;

// Runs once the application object exists: waits for the window, reads its
// message line and ends the event loop.
void inspectWindowWhenShown()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        auto* window = windows.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(windows.first());
        if (!window || !window->isExposed())
            return;
        QObject* line = window->findChild<QObject*>(QStringLiteral("connectionMessage"));
        g_shownMessage = line ? line->property("text").toString() : QStringLiteral("(no line)");
        window->grabWindow().save(g_screenshotPath);
        poll->stop();
        QCoreApplication::exit(0);
    });
    poll->start(50);
}

} // namespace

class StartupWithoutLogTest : public QObject {
    Q_OBJECT
private slots:
    void noWritableLogFolder_isSaidOnceOnStandardErrorAndInTheWindow();
};

void StartupWithoutLogTest::noWritableLogFolder_isSaidOnceOnStandardErrorAndInTheWindow()
{
    // Its own control socket, so that no other window takes it for a second start.
    const testsupport::PrivateSimulators privateFolders;
    QVERIFY(privateFolders.isValid());
    QTemporaryDir files;
    QVERIFY(files.isValid());
    // The program's own folder is this test's, which holds nothing else.
    const QString appDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString blocker = appDir + QStringLiteral("/Log");
    QDir(blocker).removeRecursively();
    QFile plain(blocker);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString stateRoot = blocker + QStringLiteral("/state/lucivo/Log");
    const QString dataRoot = blocker + QStringLiteral("/share/lucivo/Log");
    qputenv("XDG_STATE_HOME", (blocker + QStringLiteral("/state")).toUtf8());
    qputenv("XDG_DATA_HOME", (blocker + QStringLiteral("/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", files.filePath(QStringLiteral("config")).toUtf8());
    g_screenshotPath = files.filePath(QStringLiteral("window.png"));

    // Standard error into a file for the run.
    const QString errorsPath = files.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int savedError = dup(STDERR_FILENO);
    QVERIFY(std::freopen(errorsPath.toLocal8Bit().constData(), "w", stderr));
    qAddPreRoutine(inspectWindowWhenShown);
    static char programName[] = "StartupWithoutLogTest";
    char* argv[] = {programName, nullptr};
    int argc = 1;
    const int exitCode = runApplication(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
    std::fflush(stderr);
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    QFile::remove(blocker);

    QCOMPARE(exitCode, 0);
    const QString notice = QStringLiteral("无法写入日志：%1, %2 与 %3 都不可写，本次运行没有日志")
                               .arg(blocker, stateRoot, dataRoot);
    QCOMPARE(g_shownMessage, notice);
    QFile errors(errorsPath);
    QVERIFY(errors.open(QIODevice::ReadOnly));
    const QString errorText = QString::fromUtf8(errors.readAll());
    QVERIFY2(errorText.count(notice) == 1, qPrintable(errorText));
    QFile::copy(g_screenshotPath, QStringLiteral("/tmp/main-window-without-log.png"));
}

QTEST_APPLESS_MAIN(StartupWithoutLogTest)
#include "StartupWithoutLogTest.moc"
