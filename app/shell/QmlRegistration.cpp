/*
 * Binds C++ classes to the module and type names that QML documents import, each module at version
 * 1.0. Classes that a document may create as often as it likes are registered as plain types, the
 * rest as singletons whose object the engine asks a factory for.
 */
#include "QmlRegistration.h"

#include "FileChoice.h"
#include "HostControl.h"
#include "LanguageChoice.h"
#include "LoggerMode.h"
#include "SequenceControl.h"
#include "SequenceRunModel.h"
#include "SequenceSession.h"
#include "SequenceThread.h"
#include "TimelineItem.h"
#include "WindowPlacement.h"

#include <QtQml>

void registerQmlTypes()
{
    // Carried in the shell library, which nothing else of it would pull in.
    Q_INIT_RESOURCE(qtversioned);
    qmlRegisterType<HostControl>("hostControl", 1, 0, "HostControl");
    qmlRegisterType<sequenceControl>("sequenceControl", 1, 0, "SequenceControl");
    qmlRegisterType<SequenceRunModel>("SequenceRunModel", 1, 0, "SequenceRunModel");
    qmlRegisterType<LoggerMode>("LoggerMode", 1, 0, "LoggerMode");
    qmlRegisterType<sequenceThread>("SequenceThread", 1, 0, "SequenceThread");
    // QML sees this class as TimelineView, so a search for the class name finds no use of it in
    // documents.
    qmlRegisterType<TimelineItem>("Timeline", 1, 0, "TimelineView");
    // The engine calls the factory when the singleton is first used and then owns the object, so
    // it gets no parent here.
    qmlRegisterSingletonType<LanguageChoice>(
        "LanguageChoice", 1, 0, "LanguageChoice",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new LanguageChoice; });
    qmlRegisterSingletonType<FileChoices>(
        "FileChoices", 1, 0, "FileChoices",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new FileChoices; });
    qmlRegisterSingletonType<SequenceSession>(
        "SequenceSession", 1, 0, "SequenceSession",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new SequenceSession; });
    qmlRegisterSingletonType<WindowPlacement>(
        "WindowPlacement", 1, 0, "WindowPlacement",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new WindowPlacement; });
}
