// Start-up to the first frame and the memory of the idle window, for the
// real program's start (runApplication with the QML compiled as the program
// has it) beside a bare Qt Quick Controls 2 window, each in a fresh process,
// in turns. Off screen with the software renderer when there is no display.
#include "MachineLoad.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// Set only in the processes that runChild starts. Its value, "window" or "bare", picks the branch
// main takes, so one executable is both the measuring parent and the two programs measured.
const char* const ChildVariable = "LUCIVO_STARTUP_CHILD";
const int Rounds = 5;
const int IdleMs = 1000;
const int ChildTimeoutMs = 60000;

// Takes the number from the VmRSS line: "VmRSS:   204800 kB" loses its first 6 characters and the
// padding, and the first field left is 204800. Gives -1 when the file or the line is missing.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// In a child: says when the first window swapped its first frame, then,
// after a second of idling, how much memory the process holds, and ends.
class FirstFrameWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of every object in the main
        // thread. Only the first QQuickWindow shown is taken; m_window keeps later windows and
        // repeated shows from connecting again.
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (window && !m_window && event->type() == QEvent::Show) {
            m_window = window;
            // With the threaded render loop frameSwapped comes from the render thread. A direct
            // connection runs onFrame there at once, so a busy main thread does not add to the
            // time.
            connect(window, &QQuickWindow::frameSwapped, this, &FirstFrameWatch::onFrame,
                    Qt::DirectConnection);
        }
        return false;
    }

private:
    void onFrame()
    {
        // Every later frame calls this too; the exchange lets just the first one through,
        // whichever thread it comes on.
        if (m_seen.exchange(true))
            return;
        std::printf("first-frame\n");
        // Standard output is a pipe here and so buffered in full. Without the flush the parent
        // would see the line late and measure too long a start.
        std::fflush(stdout);
        // With qApp as context the lambda runs in the main thread, whose event loop has to be
        // running for it.
        QTimer::singleShot(IdleMs, qApp, [] {
            std::printf("rss_kb=%ld\n", residentKb());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

    QQuickWindow* m_window = nullptr;
    std::atomic<bool> m_seen{false};
};

void watchFirstFrame()
{
    // The hook runs in every process that makes an application object, the measuring parent
    // included, which must not be watched or ended.
    if (qEnvironmentVariableIsEmpty(ChildVariable))
        return;
    qApp->installEventFilter(new FirstFrameWatch);
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)

int bareWindow(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                    "ApplicationWindow { visible: true; width: 1280; height: 800\n"
                    "  Label { anchors.centerIn: parent; text: \"Lucivo\" } }\n");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

struct Child {
    double firstFrameMs = -1;
    double rssMb = -1;
};

// The clock starts just before the process does, so the figure includes process creation and
// loading. A figure the child never reports stays -1.
Child runChild(const QString& kind, const QTemporaryDir& folder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), kind);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child result;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray output;
    while (clock.elapsed() < ChildTimeoutMs && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(50);
        output += child.readAll();
        if (result.firstFrameMs < 0 && output.contains("first-frame\n"))
            result.firstFrameMs = clock.nsecsElapsed() / 1e6;
        const int rss = output.indexOf("rss_kb=");
        // Output may arrive in pieces, so the number is read only once its newline is there.
        // "rss_kb=204800" then gives 204800 / 1024 = 200 MB.
        if (rss >= 0 && output.indexOf('\n', rss) > 0) {
            result.rssMb =
                output.mid(rss + 7, output.indexOf('\n', rss) - rss - 7).toLong() / 1024.0;
            break;
        }
    }
    // After its report the child gets 5 s to end by itself before it is killed.
    child.waitForFinished(5000);
    if (child.state() != QProcess::NotRunning)
        child.kill();
    return result;
}

// Sorts its own copy, so the caller's values keep their order. Five values give the third; an even
// count gives the upper of the middle two.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display: off screen, drawn by the software renderer, for both.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    const QByteArray kind = qgetenv(ChildVariable);
    // Children branch off before the parent's QCoreApplication is made, as each creates its own
    // application object and a process may hold only one.
    if (kind == "window")
        return runApplication(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
    if (kind == "bare")
        return bareWindow(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    std::vector<double> windowMs, bareMs, windowRss, bareRss;
    std::printf("before: %s\n", benchsupport::machineLoad().c_str());
    // Taking turns spreads a change in the machine's load over both kinds instead of just one.
    for (int round = 0; round < Rounds; ++round) {
        const Child window = runChild(QStringLiteral("window"), folder);
        const Child bare = runChild(QStringLiteral("bare"), folder);
        if (window.firstFrameMs < 0 || bare.firstFrameMs < 0) {
            std::fprintf(stderr, "startup_bench: a window showed no frame\n");
            return 1;
        }
        windowMs.push_back(window.firstFrameMs);
        bareMs.push_back(bare.firstFrameMs);
        windowRss.push_back(window.rssMb);
        bareRss.push_back(bare.rssMb);
    }
    std::printf("start-up to the first frame, median of %d fresh processes each: the window "
                "%.0f ms, a bare Controls 2 window %.0f ms (ratio %.2f)\n",
                Rounds, median(windowMs), median(bareMs), median(windowMs) / median(bareMs));
    std::printf("resident memory after %d ms idle: the window %.1f MB, the bare window %.1f MB "
                "(ratio %.2f)\n",
                IdleMs, median(windowRss), median(bareRss), median(windowRss) / median(bareRss));
    std::printf("startup_ms=%.1f bare_startup_ms=%.1f idle_rss_mb=%.1f bare_idle_rss_mb=%.1f %s\n",
                median(windowMs), median(bareMs), median(windowRss), median(bareRss),
                benchsupport::machineLoad().c_str());
    return 0;
}
