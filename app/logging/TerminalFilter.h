// Which messages reach the terminal. The log file gets every line of our categories (and of Qt's
// default, "qml" and "js" ones), so those stay enabled; the terminal shows warnings and up unless
// QT_LOGGING_RULES (or Qt's logging configuration) turns more on.
#pragma once

#include <QtGlobal>

// Installs the category filter and the terminal's default rules; removeTerminalFilter undoes both.
void installTerminalFilter();
void removeTerminalFilter();

// Whether the terminal shows a message of that type in the named category. Before
// installTerminalFilter, or for a category Qt never registered, warnings and up.
bool terminalShows(const char* category, QtMsgType type);
