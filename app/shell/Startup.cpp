#include "Startup.h"

#include "CLog.h"
#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "ControlSocketPath.h"
#include "FirstInstance.h"
#include "InterfaceLanguage.h"
#include "LogCategories.h"
#include "LogRoot.h"
#include "OldSettingsMove.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"
#include "SceneControl.h"
#include "SequenceThread.h"
#include "ShutdownSignals.h"
#include "StartOptions.h"

#include <QGuiApplication>
#include <QLocalServer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStandardPaths>
#include <QWindow>

#include <cstdio>

namespace {

// How long the first instance has to answer a second start.
const int FirstInstanceAnswerMs = 2000;

void raiseWindows(const QQmlApplicationEngine& engine)
{
    for (QObject* root : engine.rootObjects()) {
        if (auto* window = qobject_cast<QWindow*>(root)) {
            // A maximised window stays maximised.
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->requestActivate();
        }
    }
}

} // namespace

int runApplication(int& argc, char** argv, const QUrl& mainUrl)
{
    ProgramFolders::setProgramNames();
    if (const std::optional<int> answered = answerOnTerminal(argc, argv))
        return *answered;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Always on in Qt 6.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    // A desktop at 150 % gets 1.5, not 2, so that the window still fits it.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QGuiApplication app(argc, argv);
    // One window per user: a second start brings the first to the front.
    const QString socketPath = controlSocketPath();
    if (const std::optional<qint64> firstPid =
            raiseFirstInstance(socketPath, FirstInstanceAnswerMs)) {
        const QString said =
            QStringLiteral("Lucivo already runs (pid %1); its window was raised\n").arg(*firstPid);
        std::fputs(said.toLocal8Bit().constData(), stdout);
        return 0;
    }
    moveOldSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Before the log root is chosen, since its notice is in the window's language.
    InterfaceLanguage::install(InterfaceLanguage::startLanguage(
        languageOption(QCoreApplication::arguments()), InterfaceLanguage::remembered(),
        InterfaceLanguage::messagesLocaleName()));

    const LogRootChoice logRoot =
        chooseLogRoot(ProgramFolders::logRootCandidates(QCoreApplication::applicationDirPath()));
    CLog::init(logRoot.root, QStringLiteral("ZEVUVUzuzuve"), !logRoot.notice.isEmpty());
    // With no log file this reaches standard error only, and the window.
    if (!logRoot.notice.isEmpty())
        qCWarning(lucivoShell).noquote() << logRoot.notice;
    registerQmlTypes();

    // Taken until the objects below have gone, so that a second signal
    // during their switch-offs ends the program at once.
    ShutdownSignals shutdownSignals;
    // Declared after the application object and before the engine, so the
    // scene goes first, then the objects it shows.
    ControlObjectSet controlObjects;
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("logNotice"), logRoot.notice);
    engine.rootContext()->setContextProperty(QStringLiteral("appLog"), CLog::front());
    exposeControlObjects(*engine.rootContext(), controlObjects);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [mainUrl](QObject* object, const QUrl& url) {
            if (!object && url == mainUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine.load(mainUrl);
    if (auto* window = qobject_cast<QWindow*>(engine.rootObjects().value(0)))
        reportRunsOncePerFrameOf(*window, controlObjects);
    // Declared after the engine, so the socket closes before the objects it drives go.
    std::unique_ptr<ControlServer> controlServer;
    if (!engine.rootObjects().isEmpty()) {
        // Whoever holds the socket did not answer: it is left behind or hangs.
        QLocalServer::removeServer(socketPath);
        controlServer = serveControlSocket(controlObjects.objects());
    }
    if (controlServer)
        QObject::connect(&controlServer->commands(), &ControlCommands::windowRaiseRequested,
                         &engine, [&engine] { raiseWindows(engine); });
    // A signal ends the program as closing its window does.
    int signalStatus = -1;
    QObject::connect(&shutdownSignals, &ShutdownSignals::shutdownRequested, &engine,
                     [&engine, &signalStatus](int signalNumber) {
                         qCInfo(lucivoShell) << "signal" << signalNumber << "ends the program";
                         signalStatus = ShutdownSignals::exitStatusFor(signalNumber);
                         for (QObject* root : engine.rootObjects()) {
                             if (auto* window = qobject_cast<QWindow*>(root))
                                 window->close();
                         }
                         QCoreApplication::quit();
                     });
    const int loopStatus = app.exec();
    return signalStatus >= 0 ? signalStatus : loopStatus;
}
