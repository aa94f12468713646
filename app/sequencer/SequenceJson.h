#pragma once

#include "SeqChannelItem.h"

#include <QByteArray>

#include <optional>

// The sequence file's JSON form: an array of sequences, each an array of step
// objects with eight keys, and "runTimeMs"/"waitTimeMs" beside "runTime"/
// "waitTime" for a time that is not whole seconds.
namespace SequenceJson {

// Qt's indented JSON text of the sequences.
QByteArray toJson(const SequenceList& sequences);

// The sequences of a JSON text; nothing when the text is not JSON or its top
// level is not an array. Missing or mistyped keys take their defaults.
std::optional<SequenceList> fromJson(const QByteArray& json);

} // namespace SequenceJson
