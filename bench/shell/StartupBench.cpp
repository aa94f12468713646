// Start-up to the first frame and the memory of the idle window, for the
// real program's start (runApplication with the QML compiled as the program
// has it) beside a bare Qt Quick Controls 2 window of the same size, in
// Latin text and in the Chinese the window shows, each in a fresh process,
// in turns. On the display given (scripts/bench gives a private X server,
// as the operator's desktop draws), else off screen with the software
// renderer.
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

const char* const ChildVariable = "LUCIVO_STARTUP_CHILD";
const int Rounds = 5;
const int IdleMs = 1000;
const int ChildTimeoutMs = 60000;
// The window's designed size, which it takes where the screen has room.
const int DesignedWidth = 1660;
const int DesignedHeight = 900;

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

// The reference: a Controls 2 window of the window's size with one label,
// in Latin text, or in the Chinese that the window shows (which loads a
// CJK font as the window does).
int bareWindow(int argc, char** argv, bool chineseText)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    const QString label = chineseText ? QStringLiteral("通道:1 光强: 占空比: 连接 序列运行日志")
                                      : QStringLiteral("Lucivo");
    engine.loadData(QStringLiteral("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                   "import QtQuick.Controls 2.15\n"
                                   "ApplicationWindow { visible: true\n"
                                   "  width: Math.min(%1, Screen.desktopAvailableWidth)\n"
                                   "  height: Math.min(%2, Screen.desktopAvailableHeight)\n"
                                   "  Label { anchors.centerIn: parent; text: \"%3\" } }\n")
                        .arg(DesignedWidth)
                        .arg(DesignedHeight)
                        .arg(label)
                        .toUtf8());
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

struct Child {
    double firstFrameMs = -1;
    double rssMb = -1;
};

Child runChild(const QString& kind, const QTemporaryDir& folder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), kind);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    // The compiled style files of Qt's own QML are cached here from the first round on.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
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
        if (rss >= 0 && output.indexOf('\n', rss) > 0) {
            result.rssMb =
                output.mid(rss + 7, output.indexOf('\n', rss) - rss - 7).toLong() / 1024.0;
            break;
        }
    }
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

struct Figures {
    std::vector<double> firstFrameMs;
    std::vector<double> rssMb;

    void add(const Child& child)
    {
        firstFrameMs.push_back(child.firstFrameMs);
        rssMb.push_back(child.rssMb);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Without a display: off screen, drawn by the software renderer, for all.
    const bool onDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!onDisplay) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    const QByteArray kind = qgetenv(ChildVariable);
    if (kind == "window")
        return runApplication(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
    if (kind == "bare" || kind == "bare-chinese")
        return bareWindow(argc, argv, kind == "bare-chinese");

    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QStringList kinds{QStringLiteral("window"), QStringLiteral("bare"),
                            QStringLiteral("bare-chinese")};
    std::vector<Figures> figures(kinds.size());
    std::printf("before: %s\n", benchsupport::machineLoad().c_str());
    std::printf("drawn %s\n",
                onDisplay ? "on the display given (xcb, its default renderer)"
                          : "off screen by the software renderer");
    for (int round = 0; round < Rounds; ++round) {
        for (int k = 0; k < kinds.size(); ++k) {
            const Child child = runChild(kinds[k], folder);
            if (child.firstFrameMs < 0) {
                std::fprintf(stderr, "startup_bench: the %s showed no frame\n",
                             qPrintable(kinds[k]));
                return 1;
            }
            figures[k].add(child);
        }
    }
    const double windowMs = median(figures[0].firstFrameMs);
    const double bareMs = median(figures[1].firstFrameMs);
    const double chineseMs = median(figures[2].firstFrameMs);
    const double windowRss = median(figures[0].rssMb);
    const double bareRss = median(figures[1].rssMb);
    const double chineseRss = median(figures[2].rssMb);
    std::printf("start-up to the first frame, median of %d fresh processes each: the window "
                "%.0f ms, a bare Controls 2 window %.0f ms (ratio %.2f), the bare window "
                "showing Chinese text %.0f ms (ratio %.2f)\n",
                Rounds, windowMs, bareMs, windowMs / bareMs, chineseMs, windowMs / chineseMs);
    std::printf("resident memory after %d ms idle: the window %.1f MB, the bare window %.1f MB "
                "(ratio %.2f), the bare window showing Chinese text %.1f MB (ratio %.2f)\n",
                IdleMs, windowRss, bareRss, windowRss / bareRss, chineseRss,
                windowRss / chineseRss);
    std::printf("startup_ms=%.1f bare_startup_ms=%.1f chinese_startup_ms=%.1f idle_rss_mb=%.1f "
                "bare_idle_rss_mb=%.1f chinese_idle_rss_mb=%.1f %s\n",
                windowMs, bareMs, chineseMs, windowRss, bareRss, chineseRss,
                benchsupport::machineLoad().c_str());
    return 0;
}
