#pragma once

#include "SeqChannelItem.h"
#include "SequenceJson.h"

#include <QString>

#include <optional>

// Reading and writing sequence files. Paths may come as file dialog URLs;
// every "file:///" is removed from them.
namespace SequenceFile {

QString localPath(const QString& pathOrUrl);

// On failure both give in failureReason why, in words for the operator: the
// path and the cause.

// Replaces the file as a whole: a write that fails half-way leaves the old
// file as it was. False, with a warning, when the file can't be written or
// its text would be larger than maxFileBytes.
bool write(const QString& pathOrUrl, const SequenceList& sequences, QString& failureReason);

// Larger files are refused unread, and not written, so that every file
// written can be read. 10,000 sequences of eight steps take about 20 MiB.
constexpr qint64 maxFileMiB = 64;
constexpr qint64 maxFileBytes = maxFileMiB * 1024 * 1024;

// The file's text; nothing when it is not a regular file (a FIFO, a device
// or a folder is refused unopened) or can't be opened, with openCause the
// reason without the path, or when it is larger than maxFileBytes, with
// openCause empty.
std::optional<QByteArray> readText(const QString& pathOrUrl, QString& openCause);

// The content of the file; nothing when it is not a regular file (a FIFO,
// a device or a folder is refused unopened), can't be opened, is larger
// than maxFileBytes, is not a sequence file (SequenceJson::read) or holds
// no sequence.
std::optional<SequenceJson::Content> read(const QString& pathOrUrl, QString& failureReason);

} // namespace SequenceFile
