import QtQuick
import QtQuick.Controls
import Qt.labs.folderlistmodel
import FileChoices 1.0

// The window's file dialog on Qt 6, under the names the Qt 5 one has. Qt 6.4's
// own dialog, when saving, takes no typed name from its field, so this one
// is ours: a path typed (absolute, or relative to the folder shown) and
// Enter or the accept button answer alike.
Popup {
    id: chooser

    property string title
    property var nameFilters: []
    property bool selectExisting: true
    // The folder shown: set before open(), and where the operator goes.
    property url folder
    property url fileUrl

    signal accepted
    signal rejected

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: Math.min(640, parent.width - 40)
    height: Math.min(480, parent.height - 40)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 12

    onAboutToShow: {
        pathField.text = ""
        pathField.forceActiveFocus()
    }

    function accept() {
        if (pathField.text === "")
            return
        const typed = FileChoices.typedFile(pathField.text, folder)
        if (FileChoices.isFolder(typed)) {
            folder = typed
            pathField.text = ""
            return
        }
        fileUrl = typed
        close()
        accepted()
    }

    function reject() {
        close()
        rejected()
    }

    // "JSON files (*.json)" shows the files "*.json".
    function patterns(filters) {
        let result = []
        for (const filter of filters) {
            const open = filter.lastIndexOf("(")
            const inner = open >= 0 ? filter.slice(open + 1, filter.lastIndexOf(")")) : filter
            result = result.concat(inner.split(" ").filter(pattern => pattern !== ""))
        }
        return result
    }

    background: Rectangle {
        color: "#333333"
        border.color: "#00CED1"
        border.width: 2
        radius: 5
    }

    contentItem: Column {
        spacing: 8

        Text {
            width: parent.width
            text: chooser.title
            color: "white"
            font.pixelSize: 16
            elide: Text.ElideRight
        }

        Row {
            width: parent.width
            spacing: 8

            Button {
                id: upButton
                text: qsTr("上一级")
                enabled: files.parentFolder.toString() !== ""
                onClicked: chooser.folder = files.parentFolder
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - upButton.width - parent.spacing
                text: chooser.folder.toString().startsWith("file://")
                      ? decodeURIComponent(chooser.folder.toString().slice(7))
                      : chooser.folder.toString()
                color: "#C0C0C0"
                elide: Text.ElideMiddle
            }
        }

        ListView {
            id: fileList
            width: parent.width
            height: parent.height - y - pathField.height - buttons.height - 2 * parent.spacing
            clip: true
            model: FolderListModel {
                id: files
                folder: chooser.folder
                nameFilters: chooser.patterns(chooser.nameFilters)
                showDirsFirst: true
            }
            delegate: Rectangle {
                width: fileList.width
                height: 24
                color: model.fileName === pathField.text ? "#005F6B" : "transparent"

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 6
                    text: model.fileIsDir ? model.fileName + "/" : model.fileName
                    color: "white"
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (!model.fileIsDir)
                            pathField.text = model.fileName
                    }
                    onDoubleClicked: {
                        if (model.fileIsDir) {
                            chooser.folder = model.fileUrl
                        } else {
                            pathField.text = model.fileName
                            chooser.accept()
                        }
                    }
                }
            }
        }

        TextField {
            id: pathField
            objectName: "filePathField"
            width: parent.width
            selectByMouse: true
            onAccepted: chooser.accept()
        }

        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 8

            Button {
                text: chooser.selectExisting ? qsTr("打开") : qsTr("保存")
                enabled: pathField.text !== ""
                onClicked: chooser.accept()
            }

            Button {
                text: qsTr("取消")
                onClicked: chooser.reject()
            }
        }
    }
}
