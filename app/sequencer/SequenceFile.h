#pragma once

#include "SeqChannelItem.h"

#include <QString>

#include <optional>

// Reading and writing sequence files. Paths may come as file dialog URLs;
// every "file:///" is removed from them.
namespace SequenceFile {

QString localPath(const QString& pathOrUrl);

// On failure both give in failureReason why, in words for the operator: the
// path and the cause.

// Replaces the file as a whole: a write that fails half-way leaves the old
// file as it was. False, with a warning, when the file can't be written.
bool write(const QString& pathOrUrl, const SequenceList& sequences, QString& failureReason);

// The sequences of the file; nothing when it can't be opened or isn't a
// JSON array.
std::optional<SequenceList> read(const QString& pathOrUrl, QString& failureReason);

} // namespace SequenceFile
