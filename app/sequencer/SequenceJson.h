#pragma once

#include "SeqChannelItem.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The sequence file's JSON form: an array of sequences, each an array of step
// objects with eight keys, and "runTimeMs"/"waitTimeMs" beside "runTime"/
// "waitTime" for a time that is not whole seconds.
namespace SequenceJson {

// Qt's indented JSON text of the sequences.
QByteArray toJson(const SequenceList& sequences);

// A step value that was missing or of another type and took its default.
struct DefaultedValue {
    int sequenceIndex = 0;
    int stepIndex = 0;
    QString key;
    bool missing = true;
};

// What a sequence file holds.
struct Content {
    SequenceList sequences;
    QVector<DefaultedValue> defaultedValues;
};

// The content of a JSON text; nothing, with the reason for the operator in
// refusalReason, unless it is an array of sequences, each an array of step
// objects (objects with at least one step key).
std::optional<Content> read(const QByteArray& json, QString& refusalReason);

// The sequences alone, nothing when read refuses the text.
std::optional<SequenceList> fromJson(const QByteArray& json);

} // namespace SequenceJson
