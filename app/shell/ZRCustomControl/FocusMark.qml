import QtQuick 2.12

// A ring just outside a control that has the keyboard's focus, so that the
// operator sees what Space and Enter will act on.
Rectangle {
    objectName: "focusMark"
    property Item target: parent
    property real gap: 3
    x: -gap
    y: -gap
    width: target.width + 2 * gap
    height: target.height + 2 * gap
    radius: 6
    color: "transparent"
    border.width: 2
    z: 10
}
