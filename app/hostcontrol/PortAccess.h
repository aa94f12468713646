// Whether this user lacks the permission to open a serial port, and what to
// tell one who does.
#pragma once

#include <QString>

// port is a name under /dev ("ttyS0") or a path (a simulator's link). A port
// that is missing or fails otherwise lacks no permission.
bool portPermissionDenied(const QString& port);

// For a port the user may not open: "无权限：请将用户加入 dialout 组", translated.
QString portPermissionHint();
