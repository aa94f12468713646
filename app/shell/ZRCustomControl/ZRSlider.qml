import QtQuick 2.12
import QtQuick.Controls 2.12

// A thin grey groove filled up to the handle in sliderCompleteColor.
Slider {
    id: control

    property color sliderCompleteColor: "chocolate"
    property color focusColor: "white"
    // How long the wheel or the arrow keys rest before a move counts as done.
    property int settleMs: 300

    // A move has ended: the handle was released, or the wheel or the keys
    // stopped moving it. Sent once per move, so that a value goes out once.
    signal settled()
    // Between the start of a move and its end.
    readonly property bool moving: pressed || settleTimer.running

    value: 0.5
    wheelEnabled: true

    onMoved: {
        if (!pressed)
            settleTimer.restart()
    }
    onPressedChanged: {
        if (pressed)
            return
        settleTimer.stop()
        settled()
    }

    Timer {
        id: settleTimer
        interval: control.settleMs
        onTriggered: control.settled()
    }

    FocusMark {
        target: control
        visible: control.visualFocus
        border.color: control.focusColor
    }

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 200
        implicitHeight: 4
        width: control.availableWidth
        height: implicitHeight
        radius: 2
        color: "#C9C9C9"

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.sliderCompleteColor
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 10
        implicitHeight: 26
        radius: 4
        opacity: control.pressed ? 0.5 : 1
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#6A7287" }
            GradientStop { position: 1.0; color: "#454d62" }
        }
    }
}
