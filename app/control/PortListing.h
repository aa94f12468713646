// How the control socket describes a port the window offers.
#pragma once

#include <QJsonObject>
#include <QString>

// `listed` is a name as the port list gives it: a bare device name
// ("ttyUSB0") or the full path of a simulator's port link inside
// `virtualFolder`. Gives {path, name, kind}, kind one of "usb", "acm",
// "serial", "virtual".
QJsonObject describePort(const QString& listed, const QString& virtualFolder);
