// The sequence editor's import of large sequence files in the real main
// window, off screen: the time from the import call to the next drawn frame,
// which is the time the window does not answer the operator.
#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"
#include "SequenceThread.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>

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
    }
    std::printf("%s\n", qPrintable(pairs.join(QLatin1Char(' '))));
    return 0;
}
