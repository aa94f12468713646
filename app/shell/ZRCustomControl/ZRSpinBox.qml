import QtQuick 2.12
import QtQuick.Controls 2.12

// A spin box whose sides, value field and frame each take their own colour;
// unset colours show red so that a forgotten one is seen at once.
SpinBox {
    id: control

    property color leftBackgroundColor: "red"
    property color rightBackgroundColor: "red"
    property color mediumBackgroundColor: "red"
    property color leftTextColor: "red"
    property color rightTextColor: "red"
    property color mediumTextColor: "red"
    property color textBorderColor: "white"
    property color focusColor: "white"

    // A binding, not a literal: a literal value set beside the deferred
    // indicators leaves the engine counting an unfinished creation.
    value: Number(1)
    editable: true

    contentItem: TextInput {
        z: 2
        text: control.textFromValue(control.value, control.locale)
        font: control.font
        color: control.mediumTextColor
        selectionColor: "#454d62"
        selectedTextColor: "#ffffff"
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }

    up.indicator: Rectangle {
        x: control.mirrored ? 0 : parent.width - width
        height: parent.height
        implicitWidth: 40
        implicitHeight: 40
        color: control.up.pressed ? "#e4e4e4" : control.rightBackgroundColor
        border.color: control.textBorderColor

        Text {
            text: "+"
            font.pixelSize: control.font.pixelSize * 2
            color: control.rightTextColor
            anchors.fill: parent
            fontSizeMode: Text.Fit
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    down.indicator: Rectangle {
        x: control.mirrored ? parent.width - width : 0
        height: parent.height
        implicitWidth: 40
        implicitHeight: 40
        color: control.down.pressed ? "#e4e4e4" : control.leftBackgroundColor
        border.color: control.textBorderColor

        Text {
            text: "-"
            font.pixelSize: control.font.pixelSize * 2
            color: control.leftTextColor
            anchors.fill: parent
            fontSizeMode: Text.Fit
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    background: Rectangle {
        implicitWidth: 140
        color: control.mediumBackgroundColor
        border.color: control.textBorderColor
    }

    // The value field takes the focus from Tab and from a click alike.
    FocusMark {
        target: control
        visible: control.activeFocus
        border.color: control.focusColor
    }
}
