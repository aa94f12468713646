// What the window's file dialogs open on and what their answers name.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace FileChoice {

// The local file a dialog's answer names. A relative name lies in folder
// (the one the dialog showed). defaultSuffix (".json") is added to a name
// without one, unless existingOnly and the name as given exists. Empty when
// the answer names no file.
QString resolvedPath(const QUrl& chosen, const QUrl& folder, const QString& defaultSuffix,
                     bool existingOnly);

} // namespace FileChoice

// For the window's dialogs, per kind of file ("sequences", "log"): the
// folder to open in, the last one used else the user's documents folder.
class FileChoices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QUrl folderFor(const QString& kind) const;
    // The file the answer names (see FileChoice::resolvedPath); its folder
    // becomes kind's. Empty when it names none.
    Q_INVOKABLE QString accept(const QString& kind, const QUrl& chosen, const QUrl& folder,
                               const QString& defaultSuffix, bool existingOnly);
    // path as a file URL, for calls that take one: a '#' or '%' in a name
    // stays part of it.
    Q_INVOKABLE QUrl fileUrl(const QString& path) const { return QUrl::fromLocalFile(path); }
    // The file URL of a path typed into a dialog: a relative one lies in
    // folder. Every character is part of the name.
    Q_INVOKABLE QUrl typedFile(const QString& typed, const QUrl& folder) const;
    Q_INVOKABLE bool isFolder(const QUrl& url) const;
};
