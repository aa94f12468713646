// The sequence file's format as scripts meet it: every fault named by its
// sequence, step and field, in English, and the values a missing key leaves
// at their defaults said as notices. The same check serves a file given by
// path, sequences given inline to the control socket, and lucivo-cli check.
#pragma once

#include "SeqChannelItem.h"

#include <QByteArray>
#include <QJsonValue>
#include <QStringList>

#include <optional>

struct SequenceCheck {
    // The sequences, when there is no fault.
    std::optional<SequenceList> sequences;
    QStringList faults;
    QStringList notices;
    // Switches the sequences plan: two for each step that takes part.
    int switches = 0;
};

// `sequences`: the file's own JSON, an array of sequences, each an array of steps.
SequenceCheck checkSequences(const QJsonValue& sequences);
// A file's text.
SequenceCheck checkSequenceText(const QByteArray& json);
