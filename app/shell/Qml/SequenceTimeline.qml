import QtQuick 2.12
import QtQuick.Controls 2.12
import Timeline 1.0
import "../ZRCustomControl"

// A timeline of sequences with its tools: fit, export as an image, and the
// step under the mouse as a tooltip.
Rectangle {
    id: root

    property alias sequencesJson: view.sequencesJson
    property alias channelCount: view.channelCount
    property alias nowMs: view.nowMs
    property alias channelColors: view.channelColors
    readonly property alias view: view
    signal barClicked(int sequence, int step)

    color: "transparent"
    border.width: 1
    border.color: "#00BFFF"
    radius: 5

    TimelineView {
        id: view
        objectName: "timelineView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: toolRow.top
        anchors.margins: 4
        onBarClicked: root.barClicked(sequence, step)

        ToolTip.visible: hoverText !== ""
        ToolTip.text: hoverText
        ToolTip.delay: 300
    }

    Row {
        id: toolRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        height: 26
        spacing: 8

        ZRButton {
            objectName: "timelineFitButton"
            width: Math.max(80, implicitWidth)
            height: parent.height
            text: qsTr("显示全部")
            buttonBorderColor: "#00BFFF"
            buttonTextColor: "white"
            onClicked: view.fitAll()
        }

        ZRButton {
            objectName: "timelineExportButton"
            width: Math.max(100, implicitWidth)
            height: parent.height
            text: qsTr("导出时间线")
            buttonBorderColor: "#00BFFF"
            buttonTextColor: "white"
            onClicked: exportDialog.made().open()
        }

        Text {
            objectName: "timelineMessage"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x
            text: view.lastError
            color: "#FF6060"
            elide: Text.ElideRight
        }
    }

    OnDemandLoader {
        id: exportDialog
        document: "FileChooser.qml"
        initialProperties: ({
            objectName: "timelineExportDialog",
            title: qsTr("导出时间线"),
            selectExisting: false,
            nameFilters: [qsTr("PNG 图像 (*.png)")]
        })
    }

    Connections {
        target: exportDialog.item
        function onAccepted() { view.exportImage(exportDialog.item.fileUrl) }
    }
}
