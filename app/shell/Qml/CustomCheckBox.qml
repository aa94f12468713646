import QtQuick 2.12
import QtQuick.Controls 2.12
import "../ZRCustomControl"

// A check box drawn as a dot in a dark square, for the dark sequence area.
CheckBox {
    id: control

    property color checkBoxTextColor: "white"
    property color checkedBackgroundColor: "#000000"
    property color checkedBorderColor: "blue"
    property color checkedButtonColor: "red"
    property color focusColor: "white"

    text: qsTr("CheckBox")
    checked: true

    indicator: Rectangle {
        x: 3
        y: 3
        width: control.height - 6
        height: control.height - 6
        radius: 3
        color: "black"
        border.color: control.pressed ? control.checkedBorderColor : "#418FF5"

        // At 5,5 in the control, so centred in the square.
        Rectangle {
            x: 5 - parent.x
            y: 5 - parent.y
            width: control.height - 10
            height: width
            radius: width / 2
            color: control.pressed ? control.checkedBorderColor : control.checkedButtonColor
            visible: control.checked
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.checkBoxTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    FocusMark {
        target: control
        visible: control.visualFocus
        border.color: control.focusColor
    }

    // Enter acts like Space on the focused box, and on it alone.
    Keys.onReturnPressed: toggle()
    Keys.onEnterPressed: toggle()

    background: Rectangle {
        radius: 5
        color: control.checkedBackgroundColor
        border.width: 1
        border.color: "#8DEEEE"
    }
}
