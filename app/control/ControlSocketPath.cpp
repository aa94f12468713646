/*
 * Builds the path of the control socket by appending a fixed file name to the runtime folder.
 */
#include "ControlSocketPath.h"

#include "PrivateFolder.h"

QString controlSocketPath()
{
    return QString::fromStdString(comlink::runtimeFolder()) + QStringLiteral("/control.sock");
}
