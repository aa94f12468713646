#include "Startup.h"

#include "CLog.h"
#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "InterfaceLanguage.h"
#include "LogRoot.h"
#include "QmlRegistration.h"
#include "SceneControl.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

namespace {

// The language given by --lang for this start, else the one chosen in the window.
QString startLanguage(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drives a multi-channel LED or laser light board on a serial port."));
    parser.addHelpOption();
    const QCommandLineOption languageOption(
        QStringLiteral("lang"),
        QStringLiteral("Shows the window in language, one of: %1.")
            .arg(InterfaceLanguage::available().join(QStringLiteral(", "))),
        QStringLiteral("language"));
    parser.addOption(languageOption);
    parser.process(app);
    return parser.isSet(languageOption) ? parser.value(languageOption)
                                        : InterfaceLanguage::remembered();
}

} // namespace

int runApplication(int& argc, char** argv, const QUrl& mainUrl)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Always on in Qt 6.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Some organization"));
    QGuiApplication app(argc, argv);
    // Before the log root is chosen, since its notice is in the window's language.
    InterfaceLanguage::install(startLanguage(app));

    const LogRootChoice logRoot =
        chooseLogRoot(QCoreApplication::applicationDirPath(), userLogRoot());
    CLog::init(logRoot.root, QStringLiteral("ZEVUVUzuzuve"));
    // With no log file this reaches standard error only, and the window.
    if (!logRoot.notice.isEmpty())
        qWarning().noquote() << logRoot.notice;
    registerQmlTypes();

    // Declared after the application object and before the engine, so the
    // scene goes first, then the objects it shows.
    ControlObjectSet controlObjects;
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("logNotice"), logRoot.notice);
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
