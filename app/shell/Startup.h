// The program's start-up, apart from main so tests can hand it a document.
#pragma once

#include <QUrl>

// Prepares the application and its log, registers the QML types, loads
// mainUrl and runs the event loop. Returns the loop's exit code, or -1 when
// mainUrl yields no root object.
int runApplication(int& argc, char** argv, const QUrl& mainUrl);
