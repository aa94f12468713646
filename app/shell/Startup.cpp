#include "Startup.h"

#include "CLog.h"
#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "InterfaceLanguage.h"
#include "LogCategories.h"
#include "LogRoot.h"
#include "OldSettingsMove.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"
#include "SceneControl.h"
#include "StartOptions.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStandardPaths>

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
    // Declared after the engine, so the socket closes before the objects it drives go.
    std::unique_ptr<ControlServer> controlServer;
    if (!engine.rootObjects().isEmpty())
        controlServer = serveControlSocket(controlObjects.objects());
    return app.exec();
}
