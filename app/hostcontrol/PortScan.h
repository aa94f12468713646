// The serial ports offered for connecting: the machine's own, then the
// virtual ports that a board simulator announces in its port folder.
#pragma once

#include <QString>
#include <QStringList>

// The machine's port names, then every entry of the virtual-port folder as a
// full path, each name once.
QStringList availablePortNames();
