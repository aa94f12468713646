import QtQuick 2.12
import QtQuick.Dialogs 1.3

// The window's file dialog on Qt 5: Qt Quick Dialogs' own, whose names
// (selectExisting, folder, fileUrl) the Qt 6 one takes over.
FileDialog {
}
