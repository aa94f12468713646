#include "LogRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

namespace {

// A file made and removed again: permission bits alone do not tell, for
// root or on a read-only mount.
bool takesAFile(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.log-probe-XXXXXX"));
    return probe.open();
}

} // namespace

LogRootChoice chooseLogRoot(const QStringList& candidateRoots)
{
    for (const QString& root : candidateRoots) {
        if (QDir().mkpath(root) && takesAFile(root))
            return {QDir(root).absolutePath(), QString()};
    }
    const QStringList others = candidateRoots.mid(0, candidateRoots.size() - 1);
    return {
        candidateRoots.value(candidateRoots.size() - 1),
        QCoreApplication::translate("LogRoot", "无法写入日志：%1 与 %2 都不可写，本次运行没有日志")
            .arg(others.join(QStringLiteral(", ")),
                 candidateRoots.value(candidateRoots.size() - 1))};
}
