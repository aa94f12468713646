// The program's names and the folders it keeps its files in, as a program
// installed for many users expects them.
#pragma once

#include <QString>
#include <QStringList>

namespace ProgramFolders {

// Organisation and application names ("lucivo" both), so that the settings
// are one file ~/.config/lucivo/lucivo.conf and the cache ~/.cache/lucivo/;
// and the version. Before any setting is read.
void setProgramNames();

// The per-user folders of the program: $XDG_STATE_HOME/lucivo (else
// ~/.local/state/lucivo) and $XDG_DATA_HOME/lucivo (else ~/.local/share/lucivo).
QString stateFolder();
QString dataFolder();

// A program run from where a package put it: its folder is under /usr, is
// not the user's to write, or is the bin of an installed tree (with
// ../share/applications/lucivo.desktop). Such a program never writes beside itself.
bool isInstalled(const QString& appDirPath);

// The folders the log may take, the first that takes a file: "Log" beside
// a program that is not installed, then the user's state folder, then the
// user's data folder.
QStringList logRootCandidates(const QString& appDirPath);

} // namespace ProgramFolders
