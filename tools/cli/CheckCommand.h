// lucivo-cli check: a sequence file's faults by sequence, step and field,
// and the values it leaves at their defaults, without a window or a board.
#pragma once

#include <QString>
#include <QTextStream>

// The exit status: 0 when the file has no fault, 1 otherwise.
int checkSequenceFile(const QString& path, bool json, QTextStream& out);
