import QtQuick 2.12
import QtQuick.Controls 2.12

// A thin grey groove filled up to the handle in sliderCompleteColor.
Slider {
    id: control

    property color sliderCompleteColor: "chocolate"

    value: 0.5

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
