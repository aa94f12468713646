import QtQuick 2.12

Text {
    font.bold: true
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
