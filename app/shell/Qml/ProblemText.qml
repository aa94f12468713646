import QtQuick 2.12

// Tells the operator what went wrong, in at most two lines; empty when
// nothing did.
Text {
    color: "#FF5A5A"
    font.pixelSize: 14
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
}
