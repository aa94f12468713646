// Where the application log writes.
#pragma once

#include <QString>

// "Log" beside the executable when it can be created and written there,
// otherwise fallbackRoot (the per-user data folder's "Log").
QString chooseLogRoot(const QString& appDirPath, const QString& fallbackRoot);

// The per-user fallback: QStandardPaths::AppLocalDataLocation + "/Log".
QString userLogRoot();
