// Sequences as the editor's list gives them (JSON text: an array of
// {seqName, subNode: [{subChannel, subUse, subValue, subRunTime,
// subWaitTime}]}, times in seconds), for a timeline of what is being edited.
#pragma once

#include "SeqChannelItem.h"

#include <QByteArray>

SequenceList sequencesFromEditorJson(const QByteArray& json);

// Seconds as the editor holds them, in milliseconds; what is no number is 0.
qint64 secondsToMs(double seconds);
