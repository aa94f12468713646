/*
 * Turns a file dialog's answer into a clean local path and remembers, for each kind of file, the
 * folder it lay in. accept() stores that folder in the settings and folderFor() reads it back for
 * a later dialog; both take their key from folderKey(), which keeps the kinds apart.
 */
#include "FileChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace FileChoice {

QString resolvedPath(const QUrl& chosen, const QUrl& folder, const QString& defaultSuffix,
                     bool existingOnly)
{
    // Dialogs give file URLs; a typed relative name may come as "file:name"
    // or as the bare name.
    QString path = chosen.isLocalFile() ? chosen.toLocalFile() : chosen.path();
    if (path.isEmpty())
        return QString();
    if (QDir::isRelativePath(path)) {
        const QString base = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
        if (base.isEmpty())
            return QString();
        path = QDir(base).filePath(path);
    }
    const QFileInfo info(path);
    // A path that ends in a slash has an empty file name and is refused even when no such folder
    // exists.
    if (info.isDir() || info.fileName().isEmpty())
        return QString();
    // With ".json", "run" becomes "run.json" and "run.txt" stays; an existing "run" also stays
    // when existingOnly is set.
    if (info.suffix().isEmpty() && !(existingOnly && info.exists()))
        path += defaultSuffix;
    return QDir::cleanPath(path);
}

} // namespace FileChoice

namespace {

QString folderKey(const QString& kind)
{
    return QStringLiteral("files/%1Folder").arg(kind);
}

} // namespace

QUrl FileChoices::folderFor(const QString& kind) const
{
    const QString last = QSettings().value(folderKey(kind)).toString();
    // The remembered folder may have gone since it was stored.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return QUrl::fromLocalFile(last);
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString FileChoices::accept(const QString& kind, const QUrl& chosen, const QUrl& folder,
                            const QString& defaultSuffix, bool existingOnly)
{
    QString path = FileChoice::resolvedPath(chosen, folder, defaultSuffix, existingOnly);
    if (!path.isEmpty())
        QSettings().setValue(folderKey(kind), QFileInfo(path).absolutePath());
    return path;
}

QUrl FileChoices::typedFile(const QString& typed, const QUrl& folder) const
{
    // An absolute typed path ignores folder; "../b.json" typed in /a/c gives /a/b.json.
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(folder.toLocalFile()).absoluteFilePath(typed)));
}

bool FileChoices::isFolder(const QUrl& url) const
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}
