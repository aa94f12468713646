#pragma once

#include <QLoggingCategory>

// One category per part, so that QT_LOGGING_RULES turns a part's debug lines on without a rebuild.
Q_DECLARE_LOGGING_CATEGORY(lucivoHostControl)
Q_DECLARE_LOGGING_CATEGORY(lucivoBoard)
Q_DECLARE_LOGGING_CATEGORY(lucivoSequencer)
Q_DECLARE_LOGGING_CATEGORY(lucivoControl)
Q_DECLARE_LOGGING_CATEGORY(lucivoShell)
// The run's exchange timings; off unless QT_LOGGING_RULES asks for them.
Q_DECLARE_LOGGING_CATEGORY(lucivoTiming)
