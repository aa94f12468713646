// Where the application log writes.
#pragma once

#include <QString>
#include <QStringList>

struct LogRootChoice {
    QString root;
    // For the operator when no folder takes a file: nothing is logged.
    QString notice;
};

// The first of candidateRoots that can be created and takes a file. When
// none does, root is still the last, so that the writer keeps trying, and
// notice says so.
LogRootChoice chooseLogRoot(const QStringList& candidateRoots);
