// Hands the program's control objects to a QML scene under the names its
// documents use: hostCtrler, seqThread, sequenceRunModel, loggerMode, channelStates.
#pragma once

class ControlObjectSet;
class QQmlContext;

void exposeControlObjects(QQmlContext& context, ControlObjectSet& objects);
