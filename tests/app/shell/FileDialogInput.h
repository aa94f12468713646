// The operator's way through one of the window's file dialogs: the path
// typed into the dialog's path field, then Enter.
#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;

// The shown top-level window other than mainWindow, once there is one, else null.
QQuickWindow* shownDialogWindow(QQuickWindow* mainWindow);

// Whether the dialog that shownDialogWindow found is still shown.
bool fileDialogShown(QQuickWindow* dialogWindow);

// Clicks the dialog's path field, replaces its text by typing path (Latin-1)
// and, with pressEnter, presses Enter; true once the path is typed and, with
// pressEnter, the dialog has gone.
bool typePathIntoFileDialog(QQuickWindow* dialogWindow, const QString& path,
                            bool pressEnter = true);

// The shown item of the dialog with text (a button's, a label's), else null.
QQuickItem* dialogItemShowing(QQuickWindow* dialogWindow, const QString& text);
