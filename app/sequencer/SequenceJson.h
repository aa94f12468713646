#pragma once

#include "SeqChannelItem.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The sequence file's JSON form: an array of sequences, each an array of step
// objects with eight keys, and "runTimeMs"/"waitTimeMs" beside "runTime"/
// "waitTime" for a time that is not whole seconds.
namespace SequenceJson {

// Qt's JSON text of the sequences, intensities as the tenths they stand
// for; indented up to this size of the compact text, compact above it.
constexpr int IndentedUpToBytes = 1024 * 1024;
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
// refusalReason, unless it is an array of sequences, each an array
// of step objects (objects with at least one step key). A text that is not
// JSON is refused with the place and what is wrong there.
std::optional<Content> read(const QByteArray& fileText, QString& refusalReason);

// The sequences alone, nothing when read refuses the text.
std::optional<SequenceList> fromJson(const QByteArray& json);

} // namespace SequenceJson
