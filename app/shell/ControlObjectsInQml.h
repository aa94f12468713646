// Hands the program's control objects to a QML scene under the names its
// documents use: hostCtrler, seqThread, sequenceRunModel, loggerMode, channelStates.
#pragma once

class ControlObjectSet;
class QQmlContext;
class QWindow;

void exposeControlObjects(QQmlContext& context, ControlObjectSet& objects);
// A run's reports reach the window that shows them at most once per frame of
// its screen.
void reportRunsOncePerFrameOf(const QWindow& window, ControlObjectSet& objects);
