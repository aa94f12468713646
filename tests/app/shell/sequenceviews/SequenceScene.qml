import QtQuick 2.12
import QtQuick.Window 2.12
import "../Qml"

// The sequence area as the main window holds it, over the control objects
// that the test hands it under the window's names.
Window {
    visible: true
    width: 1660
    height: 900
    color: "#262626"

    Rectangle {
        x: 10
        width: parent.width - 20
        height: parent.height / 4 - 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        color: "transparent"
        border.width: 2
        border.color: "#00CED1"
        radius: 5

        SequenceCtrlItem {
            objectName: "sequenceCtrlItem"
        }
    }
}
