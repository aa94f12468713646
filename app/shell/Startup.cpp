#include "Startup.h"

#include "CLog.h"
#include "LogRoot.h"
#include "QmlRegistration.h"
#include "SceneControl.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int runApplication(int& argc, char** argv, const QUrl& mainUrl)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setOrganizationName(QStringLiteral("Some organization"));
    QGuiApplication app(argc, argv);

    CLog::init(chooseLogRoot(QCoreApplication::applicationDirPath(), userLogRoot()),
               QStringLiteral("ZEVUVUzuzuve"));
    registerQmlTypes();

    // Declared after the application object, so the scene goes first.
    QQmlApplicationEngine engine;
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
