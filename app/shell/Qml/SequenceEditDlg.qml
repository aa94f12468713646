import QtQuick 2.12
import QtQuick.Controls 2.12

Dialog {
    id: root
    property int chanelCount: 8
    property int sequenceCount: 1
    title: qsTr("序列编辑")
    width: 900
    height: 600
}
