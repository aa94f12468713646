/*
 * Publishes the control objects to QML before the scene loads, then paces run reports once its
 * window exists.
 */
#include "ControlObjectsInQml.h"

#include "ControlObjectSet.h"
#include "RunEngine.h"

#include <QQmlContext>
#include <QScreen>
#include <QWindow>

void exposeControlObjects(QQmlContext& context, ControlObjectSet& objects)
{
    // The context keeps bare pointers without ownership, so objects must outlive the scene.
    context.setContextProperty(QStringLiteral("hostCtrler"), &objects.host);
    context.setContextProperty(QStringLiteral("seqThread"), &objects.sequencer);
    context.setContextProperty(QStringLiteral("sequenceRunModel"), &objects.runList);
    context.setContextProperty(QStringLiteral("loggerMode"), &objects.runLog);
    context.setContextProperty(QStringLiteral("channelStates"), &objects.channels);
}

void reportRunsOncePerFrameOf(const QWindow& window, ControlObjectSet& objects)
{
    // The fraction is dropped: 60 Hz gives 16.67, so 16 ms.
    objects.sequencer.runEngine().setReportSpacing(
        std::chrono::milliseconds(int(1000.0 / window.screen()->refreshRate())));
}
