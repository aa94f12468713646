// lucivo-cli plan FILE: the switches a run of the file would make and when,
// from the run's own plan, without a window or a board.
#pragma once

#include <QString>
#include <QTextStream>

// 0, or 1 when the file is refused (the reason on err).
int printPlan(const QString& file, bool json, QTextStream& out, QTextStream& err);
