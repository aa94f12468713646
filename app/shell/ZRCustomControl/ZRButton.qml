import QtQuick 2.12
import QtQuick.Controls 2.12

// A black button with a coloured frame and label.
Button {
    id: root

    property color buttonBorderColor: "white"
    property color buttonTextColor: "white"
    property color focusColor: "white"

    width: 80
    height: 25
    font.bold: true

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.buttonTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 30
        radius: 4
        color: "black"
        border.width: 1
        border.color: root.buttonBorderColor
        opacity: root.pressed ? 0.5 : (root.hovered ? 1 : 0.7)
    }

    FocusMark {
        target: root
        visible: root.visualFocus
        border.color: root.focusColor
    }

    // Enter acts like Space on the focused button, and on it alone.
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    onClicked: console.log("--- clicked button: " + text)
}
