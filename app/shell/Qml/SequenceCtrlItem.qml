import QtQuick 2.12

Row {
    id: root
    property int chanelCount: 8
    property bool bConnected: false
    anchors.fill: parent
    anchors.margins: 10
    spacing: 10
}
