#include "Startup.h"

#include "CLog.h"
#include "LogRoot.h"
#include "QmlRegistration.h"
#include "SceneControl.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

int runApplication(int& argc, char** argv, const QUrl& mainUrl)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setOrganizationName(QStringLiteral("Some organization"));
    QGuiApplication app(argc, argv);

    const LogRootChoice logRoot =
        chooseLogRoot(QCoreApplication::applicationDirPath(), userLogRoot());
    CLog::init(logRoot.root, QStringLiteral("ZEVUVUzuzuve"));
    // With no log file this reaches standard error only, and the window.
    if (!logRoot.notice.isEmpty())
        qWarning().noquote() << logRoot.notice;
    registerQmlTypes();

    // Declared after the application object, so the scene goes first.
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("logNotice"), logRoot.notice);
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
        controlServer = serveControlSocket(*engine.rootObjects().first());
    return app.exec();
}
