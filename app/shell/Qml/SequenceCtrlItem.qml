import QtQuick 2.12
import QtQuick.Controls 2.12
import FileChoices 1.0
import SequenceSession 1.0
import "../ZRCustomControl"

// The sequence area: opens the editor, starts and stops runs, shows which
// sequence runs, how far the run has come and the run log.
Row {
    id: root

    property int chanelCount: 8
    property bool bConnected: false
    // The panels' colours, one per channel, for the timelines.
    property var channelColors: []
    property bool running: false
    // The names of the run's sequences by position, as the run took them.
    property var runNames: []
    readonly property string runningName: runList.currentIndex >= 0
                                          && runList.currentIndex < runNames.length
                                          ? runNames[runList.currentIndex] : ""

    anchors.fill: parent
    anchors.margins: 10
    spacing: 10

    component AreaButton: ZRButton {
        width: parent.width * 3 / 4
        height: parent.height / 6
        anchors.horizontalCenter: parent.horizontalCenter
        buttonTextColor: "white"
        buttonBorderColor: enabled ? "#00FA9A" : "#666666"
    }

    component ListHeader: Rectangle {
        property alias text: headerText.text
        height: 30
        radius: 5

        Text {
            id: headerText
            anchors.centerIn: parent
            font.bold: true
        }
    }

    // A line too long for the list's width wraps rather than being cut.
    component ListLine: Item {
        property alias text: lineText.text
        property alias color: lineText.color
        width: ListView.view.width
        height: Math.max(30, lineText.implicitHeight + 8)

        Text {
            id: lineText
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            width: parent.width
        }
    }

    Rectangle {
        width: root.width / 2 - 5
        height: root.height
        color: "transparent"
        border.width: 2
        border.color: "#F8F8FF"
        radius: 5

        Row {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10

            Column {
                width: parent.width * 2 / 10 - 5
                height: parent.height
                // Five rows of one sixth each; the last sixth is spread between them.
                spacing: height / 24

                Rectangle {
                    width: parent.width
                    height: parent.height / 6
                    color: "#BBFFFF"
                    radius: 5

                    Text {
                        anchors.fill: parent
                        text: qsTr("循环序列控制")
                        color: "#1C1C1C"
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.Fit
                    }
                }

                AreaButton {
                    objectName: "settingsButton"
                    text: qsTr("序列设置")
                    onClicked: {
                        const editor = sequenceEditDlg.made()
                        editor.chanelCount = root.chanelCount
                        editor.open()
                    }
                }

                AreaButton {
                    id: startButton
                    objectName: "startButton"
                    text: qsTr("启动序列")
                    // Only a run needs a board.
                    enabled: root.bConnected && !root.running
                    onClicked: {
                        seqThread.setLoopRun(loopCheckBox.checked)
                        seqThread.sequenceStart()
                    }
                }

                AreaButton {
                    objectName: "stopButton"
                    text: qsTr("停止序列")
                    onClicked: seqThread.sequenceStop()
                }

                CustomCheckBox {
                    id: loopCheckBox
                    objectName: "loopCheckBox"
                    width: parent.width * 3 / 4
                    height: parent.height / 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("循环执行")
                    checked: false
                    checkBoxTextColor: "white"
                    onCheckedChanged: seqThread.setLoopRun(checked)
                }
            }

            Rectangle {
                width: parent.width * 3 / 10 - 5
                height: parent.height
                color: "transparent"
                border.width: 1
                border.color: "#00BFFF"
                radius: 5

                ListView {
                    id: runList
                    objectName: "runList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    currentIndex: -1
                    model: sequenceRunModel
                    header: ListHeader {
                        width: runList.width
                        color: "#00BFFF"
                        text: qsTr("循环序列列表")
                    }
                    // The running sequence's own row, by its name.
                    delegate: ListLine {
                        text: " " + seqRole
                        color: seqRole === root.runningName ? "red" : "white"
                    }
                    ScrollBar.vertical: ScrollBar {
                        width: 10
                    }
                }
            }

            // The run as planned, its now-line on the run's own clock, and
            // each switch at the time it went out.
            SequenceTimeline {
                id: runTimeline
                objectName: "runTimeline"
                width: parent.width * 5 / 10 - 10
                height: parent.height
                channelCount: root.chanelCount
                channelColors: root.channelColors
                // Set at a run's start; cleared at its end.
                property bool showsRun: false
                function showNow() {
                    nowMs = seqThread.passElapsedMs()
                }
                // Between switches; a switch moves the now-line in the same
                // frame as its mark, so that a fast run draws no frames between.
                Timer {
                    id: nowTicker
                    interval: 33
                    repeat: true
                    running: runTimeline.showsRun
                    onTriggered: runTimeline.showNow()
                }
            }
        }
    }

    Rectangle {
        width: root.width / 2 - 5
        height: root.height
        color: "transparent"
        border.width: 2
        border.color: "#7FFF00"
        radius: 5

        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10

            Rectangle {
                width: parent.width
                height: parent.height - progressRow.height - parent.spacing
                color: "transparent"
                border.width: 1
                border.color: "#C0FF3E"
                radius: 5

                // The run log's newest lines. Follows the newest line unless
                // the operator has scrolled up, and again once scrolled back
                // to the end.
                ListView {
                    id: logList
                    objectName: "logList"

                    property bool followsEnd: true

                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    // No current line: one removed at the top would move the
                    // list for several frames.
                    currentIndex: -1
                    model: loggerMode.view
                    // Also when as many lines went at the top as came: laid out
                    // and moved at once, so that new lines cost one frame.
                    Connections {
                        target: logList.model
                        function onLinesShown() {
                            if (logList.followsEnd) {
                                logList.forceLayout()
                                logList.positionViewAtEnd()
                            }
                        }
                    }
                    onMovementEnded: followsEnd = atYEnd
                    header: ListHeader {
                        width: logList.width
                        color: "#C0FF3E"
                        text: qsTr("序列运行日志")
                    }
                    delegate: ListLine {
                        text: " " + qsTr(logRole)
                        color: "white"
                    }
                    ScrollBar.vertical: ScrollBar {
                        onPressedChanged: {
                            if (!pressed)
                                logList.followsEnd = logList.atYEnd
                        }
                    }
                }

                // Why the last save of the log failed, until the next one.
                ProblemText {
                    id: logFileMessage
                    objectName: "logFileMessage"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 4
                    visible: text !== ""
                }
            }

            Row {
                id: progressRow
                width: parent.width
                // A tenth of the area, but never too low for its labels.
                height: Math.max(parent.height / 10, 28)
                spacing: 10

                // A fifteenth of the row, or as wide as a longer translation
                // needs, taken from the bar.
                ZRText {
                    id: progressLabel
                    width: Math.max(progressRow.width / 15, implicitWidth)
                    height: progressRow.height
                    text: qsTr("进度")
                }

                ProgressBar {
                    id: progressBar
                    objectName: "progressBar"
                    width: progressRow.width * 10 / 15 - progressLabel.width - progressRow.spacing
                    height: progressRow.height
                    from: 0
                    to: 100
                    value: 0
                    background: Rectangle {
                        color: "#7C7C7C"
                        radius: 3
                    }
                    contentItem: Item {
                        Rectangle {
                            width: progressBar.visualPosition * parent.width
                            height: parent.height
                            color: "#17a81a"
                            radius: 2
                        }
                    }
                }

                ZRButton {
                    objectName: "clearButton"
                    width: progressRow.width * 2 / 15 - progressRow.spacing
                    height: progressRow.height
                    text: qsTr("清空")
                    buttonBorderColor: "#00FA9A"
                    buttonTextColor: "white"
                    onClicked: loggerMode.clearLog()
                }

                ZRButton {
                    objectName: "exportLogButton"
                    width: progressRow.width * 3 / 15 - progressRow.spacing
                    height: progressRow.height
                    text: qsTr("导出日志")
                    buttonBorderColor: "#00FA9A"
                    buttonTextColor: "white"
                    // In the folder of the last exported log.
                    onClicked: {
                        const dialog = logFileDialog.made()
                        dialog.folder = FileChoices.folderFor("log")
                        dialog.open()
                    }
                }
            }
        }
    }

    OnDemandLoader {
        id: logFileDialog
        document: "FileChooser.qml"
        initialProperties: ({
            objectName: "logFileDialog",
            title: qsTr("导出日志"),
            selectExisting: false,
            nameFilters: [qsTr("文本文件 (*.txt)")]
        })
    }

    // A typed name lies in the folder shown and gets ".txt" when it has no suffix.
    Connections {
        target: logFileDialog.item
        function onAccepted() {
            const dialog = logFileDialog.item
            const path = FileChoices.accept("log", dialog.fileUrl, dialog.folder, ".txt", false)
            logFileMessage.text = path === "" ? qsTr("没有选择文件")
                                : loggerMode.writeLogFile(FileChoices.fileUrl(path)) ? ""
                                : qsTr("导出失败：") + loggerMode.lastFileError()
        }
    }

    // Made when first opened; it lists the store's sequences then.
    OnDemandLoader {
        id: sequenceEditDlg
        document: "SequenceEditDlg.qml"
        initialProperties: ({ objectName: "sequenceEditDlg", channelColors: root.channelColors })
    }

    // The last session's sequences, in the store and the run list; the
    // editor lists them when it is first opened.
    Component.onCompleted: {
        if (SequenceSession.restore(seqThread))
            sequenceRunModel.setSeqNames(seqThread.storedSequenceNames())
    }

    Connections {
        target: seqThread
        function onSigSetRunningState(state) {
            if (state)
                root.runNames = JSON.parse(seqThread.getSequencesForEditor()).map(function(sequence) {
                    return sequence.seqName
                })
            root.running = state
        }
        function onSigUpdateProgress(value) {
            progressBar.value = value
        }
    }

    Connections {
        target: seqThread
        // Each pass starts with its first sequence and shows its own switches.
        function onSigCurrentSeqIndex(index) {
            if (index !== 0)
                return
            if (!runTimeline.showsRun) {
                runTimeline.sequencesJson = seqThread.getSequencesForEditor()
                runTimeline.showsRun = true
            }
            runTimeline.view.clearMarks()
        }
        function onSigSwitchReported(sequence, step, on, latenessMs, carriedOut, cause) {
            runTimeline.view.markSwitch(sequence, step, on, latenessMs, !carriedOut, cause)
            runTimeline.showNow()
            nowTicker.restart()
        }
        function onSigRunEnded(end) {
            runTimeline.showsRun = false
            runTimeline.nowMs = -1
        }
    }

    Connections {
        target: sequenceRunModel
        function onSigSetCurrentIndex(index) {
            runList.currentIndex = index
        }
    }
}
