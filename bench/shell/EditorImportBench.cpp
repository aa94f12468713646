// The sequence editor's import of large sequence files in the real main
// window, off screen: the longest time the window drew no frame while the
// import ran (the time it does not answer the operator), the import's whole
// time, and for a 60 MB file the memory before, after it and after a small
// file replaced it, beside the time reading the file takes on its own; and
// the time a frame takes while the operator drags the editor's timeline,
// empty (the reference) and with the imported sequences, every bar in view.
#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "MachineLoad.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"
#include "SequenceFile.h"
#include "SequenceThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const int StepsPerSequence = 8;

bool writeFile(sequenceThread& store, int sequenceCount, const QString& path)
{
    store.clearSeq();
    for (int sequence = 0; sequence < sequenceCount; ++sequence) {
        for (int channel = 1; channel <= StepsPerSequence; ++channel)
            store.addChannelSeqMs(QStringLiteral("seq%1").arg(sequence), channel, true, 15.0f, 1500,
                                  250 * channel);
        store.addSeq();
    }
    return store.writeSequenceFile(QUrl::fromLocalFile(path).toString());
}

// Waits for the window to draw once more after the call returned.
void waitForFrame(QQuickWindow& window)
{
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
}

// Opened by its button, which makes the editor when it is first pressed.
QObject* openEditor(QQuickWindow& window)
{
    auto* button = window.findChild<QQuickItem*>(QStringLiteral("settingsButton"));
    if (!button || !QMetaObject::invokeMethod(button, "clicked"))
        return nullptr;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QObject* editor = window.findChild<QObject*>(QStringLiteral("sequenceEditDlg"));
        if (editor && editor->property("opened").toBool())
            return editor;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return nullptr;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024)
                            : 0;
}

struct ImportTimes {
    double wholeS = 0;
    double longestStallS = 0;
};

// Imports path in the editor as the file dialog would, asking for a frame
// every 10 ms, and gives the longest time between two frames while the
// import ran.
ImportTimes timedImport(QQuickWindow& window, QObject& editor, const QString& path)
{
    QElapsedTimer clock;
    qint64 lastFrameNs = 0;
    qint64 longestNs = 0;
    const QMetaObject::Connection frames =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestNs = std::max(longestNs, now - lastFrameNs);
            lastFrameNs = now;
        });
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, &window, [&] { window.update(); });
    ask.start(10);
    clock.start();
    QMetaObject::invokeMethod(&editor, "importFile",
                              Q_ARG(QVariant, QUrl::fromLocalFile(path).toString()));
    while (editor.property("importing").toBool() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 wholeNs = clock.nsecsElapsed();
    waitForFrame(window);
    longestNs = std::max(longestNs, clock.nsecsElapsed() - lastFrameNs);
    ask.stop();
    QObject::disconnect(frames);
    return {wholeNs / 1e9, longestNs / 1e9};
}

struct FrameTimes {
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

// Drags across the timeline one move a frame, as a mouse does, and times
// each move to the frame that shows it.
FrameTimes panFrameTimes(QQuickWindow& window, QQuickItem& timeline)
{
    const int moves = 200;
    const QPointF start = timeline.mapToScene(QPointF(timeline.width() / 2, timeline.height() / 2));
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, Qt::LeftButton, buttons, Qt::NoModifier);
        QGuiApplication::sendEvent(&window, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    std::vector<double> frameMs;
    for (int move = 1; move <= moves; ++move) {
        // Back and forth, so that every frame shows the whole set.
        const double dx = 3.0 * (move % 80 < 40 ? move % 40 : 40 - move % 40);
        QElapsedTimer clock;
        clock.start();
        send(QEvent::MouseMove, start + QPointF(dx, 0), Qt::LeftButton);
        waitForFrame(window);
        frameMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    std::sort(frameMs.begin(), frameMs.end());
    return {frameMs[frameMs.size() / 2], frameMs[frameMs.size() * 99 / 100], frameMs.back()};
}

} // namespace

int main(int argc, char* argv[])
{
    // Without a display: off screen, drawn by the software renderer.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    // The operator's own simulators and settings stay out of it.
    QTemporaryDir privateFolder;
    qputenv("XDG_RUNTIME_DIR", privateFolder.filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("XDG_CONFIG_HOME", privateFolder.filePath(QStringLiteral("config")).toUtf8());
    QGuiApplication app(argc, argv);
    ProgramFolders::setProgramNames();
    registerQmlTypes();
    ControlObjectSet objects;
    QQmlApplicationEngine engine;
    exposeControlObjects(*engine.rootContext(), objects);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().size() != 1)
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    sequenceThread* store = &objects.sequencer;
    QObject* editor = openEditor(*window);
    if (!editor) {
        std::fprintf(stderr, "shell_bench: the sequence editor did not open\n");
        return 1;
    }
    waitForFrame(*window);

    QStringList pairs;
    auto* timeline = editor->findChild<QQuickItem*>(QStringLiteral("timelineView"));
    if (!timeline)
        return 1;
    const FrameTimes emptyPan = panFrameTimes(*window, *timeline);
    for (int sequenceCount : {1000, 10000}) {
        const QString path = privateFolder.filePath(QStringLiteral("%1.json").arg(sequenceCount));
        if (!writeFile(*store, sequenceCount, path)) {
            std::fprintf(stderr, "shell_bench: could not write %s\n", qPrintable(path));
            return 1;
        }
        const ImportTimes times = timedImport(*window, *editor, path);
        std::printf("editor import of %d sequences (%d steps): window frozen at most %.3f s, "
                    "import %.3f s (goal under 1 s for 10000)\n",
                    sequenceCount, sequenceCount * StepsPerSequence, times.longestStallS,
                    times.wholeS);
        pairs << QStringLiteral("import_%1_s=%2 import_%1_stall_s=%3")
                     .arg(sequenceCount)
                     .arg(times.wholeS, 0, 'f', 3)
                     .arg(times.longestStallS, 0, 'f', 3);
        if (sequenceCount != 1000)
            continue;
        QElapsedTimer shown;
        shown.start();
        while (timeline->property("lengthMs").toDouble() <= 0 && shown.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const FrameTimes pan = panFrameTimes(*window, *timeline);
        std::printf("timeline of 1000 sequences (8000 bars, all in view) panned: frame p50 %.2f, "
                    "p99 %.2f, max %.2f ms; empty timeline: p50 %.2f, p99 %.2f, max %.2f ms\n",
                    pan.p50Ms, pan.p99Ms, pan.maxMs, emptyPan.p50Ms, emptyPan.p99Ms,
                    emptyPan.maxMs);
        pairs << QStringLiteral("pan_frame_p50_ms=%1 pan_frame_p99_ms=%2 pan_empty_p50_ms=%3 "
                                "pan_empty_p99_ms=%4")
                     .arg(pan.p50Ms, 0, 'f', 2)
                     .arg(pan.p99Ms, 0, 'f', 2)
                     .arg(emptyPan.p50Ms, 0, 'f', 2)
                     .arg(emptyPan.p99Ms, 0, 'f', 2);
    }

    // A 60 MB file, as large a file as the program writes below its limit.
    QString reason;
    const QString large = privateFolder.filePath(QStringLiteral("large.json"));
    const QString small = privateFolder.filePath(QStringLiteral("1000.json"));
    const int largeCount = 53000;
    SequenceList largeSequences;
    for (int sequence = 0; sequence < largeCount; ++sequence) {
        SeqChannelList steps;
        for (int channel = 1; channel <= StepsPerSequence; ++channel) {
            SeqChannelItem step;
            step.bUse = true;
            step.channel = channel;
            step.value = 15.0f;
            step.runTimeMs = 1500;
            step.waitTimeMs = 250 * channel;
            step.seqName = QStringLiteral("seq%1").arg(sequence);
            steps.append(step);
        }
        largeSequences.append(steps);
    }
    if (!SequenceFile::write(large, largeSequences, reason)) {
        std::fprintf(stderr, "shell_bench: %s\n", qPrintable(reason));
        return 1;
    }
    largeSequences = SequenceList();
#ifdef __GLIBC__
    // What the bench itself built is not the program's memory.
    malloc_trim(0);
#endif
    const double largeMB = QFileInfo(large).size() / 1e6;
    store->clearSeq();
    if (!writeFile(*store, 1000, small))
        return 1;
    timedImport(*window, *editor, small);
    QElapsedTimer reading;
    reading.start();
    SequenceFile::read(large, reason);
    const double readS = reading.nsecsElapsed() / 1e9;
    const double mibBefore = residentMiB();
    const ImportTimes largeTimes = timedImport(*window, *editor, large);
    const double mibAfter = residentMiB();
    timedImport(*window, *editor, small);
    const double mibReplaced = residentMiB();
    std::printf("editor import of a %.0f MB file (%d sequences): window frozen at most %.3f s "
                "(goal under 0.2 s), import %.3f s; reading it alone %.3f s; resident memory "
                "%.0f MiB before, %.0f after, %.0f after a small file replaced it\n",
                largeMB, largeCount, largeTimes.longestStallS, largeTimes.wholeS, readS, mibBefore,
                mibAfter, mibReplaced);
    pairs << QStringLiteral("import_60mb_stall_s=%1 import_60mb_s=%2 read_60mb_s=%3 "
                            "rss_before_mib=%4 rss_after_mib=%5 rss_replaced_mib=%6")
                 .arg(largeTimes.longestStallS, 0, 'f', 3)
                 .arg(largeTimes.wholeS, 0, 'f', 3)
                 .arg(readS, 0, 'f', 3)
                 .arg(mibBefore, 0, 'f', 0)
                 .arg(mibAfter, 0, 'f', 0)
                 .arg(mibReplaced, 0, 'f', 0);
    std::printf("%s\n", benchsupport::machineLoad().c_str());
    std::printf("%s\n", qPrintable(pairs.join(QLatin1Char(' '))));
    return 0;
}
