import QtQuick
import QtQuick.Dialogs

// The window's file dialog on Qt 6, under the names the Qt 5 one has.
FileDialog {
    id: dialog

    property bool selectExisting: true
    property alias folder: dialog.currentFolder
    readonly property url fileUrl: selectedFile

    fileMode: selectExisting ? FileDialog.OpenFile : FileDialog.SaveFile
}
