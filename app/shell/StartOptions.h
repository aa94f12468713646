// The window program's command line, read before any display is needed.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Answers --help and --version on standard output and a wrong --lang on
// standard error, without a display; gives the exit code then (0, or 2 for
// an unknown language). Nothing when the window is to start.
std::optional<int> answerOnTerminal(int& argc, char** argv);

// The language --lang gives in arguments (the program's name first), else empty.
QString languageOption(const QStringList& arguments);
