// The sequence editor's import of large sequence files in the real main
// window, off screen: the time from the import call to the next drawn frame,
// which is the time the window does not answer the operator; and the time a
// frame takes while the operator drags the editor's timeline, empty (the
// reference) and with the imported sequences, every bar in view.
#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "MachineLoad.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"
#include "SequenceThread.h"

#include <QElapsedTimer>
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
    QObject* editor = window->findChild<QObject*>(QStringLiteral("sequenceEditDlg"));
    if (!editor)
        return 1;
    QMetaObject::invokeMethod(editor, "open");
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
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(editor, "importFile",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(path).toString()));
        waitForFrame(*window);
        const double seconds = clock.nsecsElapsed() / 1e9;
        std::printf("editor import of %d sequences (%d steps): %.3f s of window time "
                    "(goal under 1 s for 10000)\n",
                    sequenceCount, sequenceCount * StepsPerSequence, seconds);
        pairs << QStringLiteral("import_%1_s=%2").arg(sequenceCount).arg(seconds, 0, 'f', 3);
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
    std::printf("%s\n", benchsupport::machineLoad().c_str());
    std::printf("%s\n", qPrintable(pairs.join(QLatin1Char(' '))));
    return 0;
}
