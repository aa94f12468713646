// Where the application log writes.
#pragma once

#include <QString>

struct LogRootChoice {
    QString root;
    // For the operator when neither folder takes a file: nothing is logged.
    QString notice;
};

// "Log" beside the executable when it can be created and written there,
// otherwise fallbackRoot (the per-user data folder's "Log"), created when
// missing. When that cannot be written either, root is still fallbackRoot,
// so that the writer keeps trying, and notice says so.
LogRootChoice chooseLogRoot(const QString& appDirPath, const QString& fallbackRoot);

// The per-user fallback: QStandardPaths::AppLocalDataLocation + "/Log".
QString userLogRoot();
