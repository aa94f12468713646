/*
 * Gives the QML context pointers to members of the set; the context does not take ownership, so
 * the set must outlive the scenes using these names.
 */
#include "ControlObjectsInQml.h"

#include "ControlObjectSet.h"

#include <QQmlContext>

void exposeControlObjects(QQmlContext& context, ControlObjectSet& objects)
{
    context.setContextProperty(QStringLiteral("hostCtrler"), &objects.host);
    context.setContextProperty(QStringLiteral("seqThread"), &objects.sequencer);
    context.setContextProperty(QStringLiteral("sequenceRunModel"), &objects.runList);
    context.setContextProperty(QStringLiteral("loggerMode"), &objects.runLog);
    context.setContextProperty(QStringLiteral("channelStates"), &objects.channels);
}
