/*
 * Gives each logging category its dotted name; only lucivoTiming also sets a threshold, info.
 */
#include "LogCategories.h"

Q_LOGGING_CATEGORY(lucivoHostControl, "lucivo.hostcontrol")
Q_LOGGING_CATEGORY(lucivoBoard, "lucivo.board")
Q_LOGGING_CATEGORY(lucivoSequencer, "lucivo.sequencer")
Q_LOGGING_CATEGORY(lucivoControl, "lucivo.control")
Q_LOGGING_CATEGORY(lucivoShell, "lucivo.shell")
Q_LOGGING_CATEGORY(lucivoTiming, "lucivo.timing", QtInfoMsg)
