// Settings that earlier versions kept under other names.
#pragma once

#include <QString>

// Moves every setting of the files earlier versions wrote in configFolder
// (the user's ~/.config) into the program's one settings file, where that
// does not hold it already, and removes those files; nothing to do the
// next time. Call after the program's names are set.
void moveOldSettings(const QString& configFolder);
