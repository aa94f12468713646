import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Dialogs 1.3 as Dialogs
import "../ZRCustomControl"

// The sequence editor: builds sequences channel by channel, imports and
// exports them as files and confirms them into the sequencer's store.
Dialog {
    id: root

    property int chanelCount: 8
    property int sequenceCount: 1

    title: qsTr("序列编辑")
    standardButtons: Dialog.NoButton
    width: 900
    height: 600
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay

    component EditorButton: ZRButton {
        Layout.preferredWidth: 80
        Layout.preferredHeight: 30
        buttonBorderColor: "#0000EE"
        buttonTextColor: "white"
    }

    component StepLabel: Text {
        anchors.verticalCenter: parent.verticalCenter
        color: "#4F4F4F"
    }

    // Whole seconds typed by the operator; what does not start with a
    // number keeps the previous value.
    component SecondsField: TextField {
        property int seconds
        signal secondsEdited(int typedSeconds)

        width: 100
        anchors.verticalCenter: parent.verticalCenter
        text: seconds
        Keys.priority: Keys.AfterItem
        Keys.onReturnPressed: event.accepted = true
        Keys.onEnterPressed: event.accepted = true
        onEditingFinished: {
            var entered = parseInt(text, 10)
            if (!isNaN(entered))
                secondsEdited(entered)
            text = Qt.binding(function() { return String(seconds) })
        }
    }

    ListModel {
        id: listModel
        objectName: "listModel"
    }

    function findIndex(name) {
        for (let i = 0; i < listModel.count; ++i) {
            if (listModel.get(i).seqName === name)
                return i
        }
        return -1
    }

    function addModelData(seqName, channel, use, lightValue, runTime, waitTime) {
        const step = {
            subChannel: channel,
            subUse: use,
            subValue: lightValue,
            subRunTime: runTime,
            subWaitTime: waitTime
        }
        const index = findIndex(seqName)
        if (index < 0)
            listModel.append({ seqName: seqName, subNode: [step] })
        else
            listModel.get(index).subNode.append(step)
    }

    // Steps go to the store by position, as channels 1, 2, ...
    function rebuildStore() {
        seqThread.clearSeq()
        seqThread.clearChannelSeq()
        for (let i = 0; i < listModel.count; ++i) {
            const sequence = listModel.get(i)
            for (let j = 0; j < sequence.subNode.count; ++j) {
                const step = sequence.subNode.get(j)
                seqThread.addChannelSeq(sequence.seqName, j + 1, step.subUse, step.subValue,
                                        step.subRunTime, step.subWaitTime)
            }
            seqThread.addSeq()
        }
    }

    // Each sequence is shown with all of its own steps, so that confirming
    // or exporting afterwards writes the file's sequences back whole. A file
    // that can't be read leaves the list and the store as they were.
    function importFile(fileUrl) {
        if (!seqThread.importSequenceFile(fileUrl)) {
            fileMessage.text = qsTr("导入失败：") + seqThread.lastFileError()
            return
        }
        listModel.clear()
        const sequences = seqThread.getSequenceCount()
        sequenceCount = sequences + 1
        for (let i = 0; i < sequences; ++i) {
            const steps = seqThread.getSeqChannelCount(i)
            for (let j = 0; j < steps; ++j) {
                const channel = j + 1
                addModelData(seqThread.getSeqName(i, channel), channel,
                             seqThread.getSeqChannelIsUse(i, channel),
                             seqThread.getChannelValue(i, channel),
                             seqThread.getChannelRunTime(i, channel),
                             seqThread.getChannelWaitTime(i, channel))
            }
        }
        fileMessage.text = seqThread.lastFileNotice()
    }

    function acceptFile(fileUrl) {
        const url = String(fileUrl)
        console.log("选择的文件路径: " + url)
        fileMessage.text = ""
        if (fileDialog.selectExisting)
            importFile(url)
        else if (!seqThread.writeSequenceFile(url))
            fileMessage.text = qsTr("导出失败：") + seqThread.lastFileError()
    }

    contentItem: Item {
        focus: true
        Keys.onPressed: {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                console.log("按下 Enter 键，但不会关闭对话框")
                event.accepted = true
            }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 10

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "transparent"
                border.width: 2
                border.color: "#0000EE"

                ListView {
                    id: seqListView
                    objectName: "seqListView"
                    anchors.fill: parent
                    anchors.topMargin: 5
                    anchors.bottomMargin: 5
                    anchors.leftMargin: 2
                    anchors.rightMargin: 2
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    currentIndex: -1
                    model: listModel
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Column {
                        id: sequenceColumn

                        property bool folded: true

                        width: ListView.view.width
                        spacing: 10

                        Row {
                            width: parent.width
                            height: 40

                            Image {
                                id: foldArrow
                                objectName: "foldArrow"
                                width: 40
                                height: 40
                                source: "qrc:/ZRCustomControl/resource/ic_retract_right.png"
                                fillMode: Image.PreserveAspectFit

                                RotationAnimation {
                                    id: foldTurn
                                    target: foldArrow
                                    duration: 100
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: {
                                        seqListView.currentIndex = -1
                                        if (stepRepeater.count === 0)
                                            return
                                        sequenceColumn.folded = !sequenceColumn.folded
                                        foldTurn.from = sequenceColumn.folded ? 0 : 90
                                        foldTurn.to = sequenceColumn.folded ? 90 : 0
                                        foldTurn.restart()
                                    }
                                }
                            }

                            Rectangle {
                                objectName: "nameLabel"
                                width: Math.max(120, nameText.implicitWidth + 20)
                                height: parent.height
                                radius: 8
                                color: sequenceColumn.ListView.isCurrentItem ? "#ADFF2F"
                                                                              : "transparent"

                                Text {
                                    id: nameText
                                    anchors.centerIn: parent
                                    text: model.seqName
                                    color: "black"
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: seqListView.currentIndex = index
                                }
                            }

                            MouseArea {
                                width: parent.width - x
                                height: parent.height
                                onClicked: seqListView.currentIndex = -1
                            }
                        }

                        Repeater {
                            id: stepRepeater
                            model: subNode

                            Row {
                                visible: !sequenceColumn.folded
                                height: 40
                                spacing: 5
                                leftPadding: 10

                                CheckBox {
                                    width: 100
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: model.subChannel
                                    checked: model.subUse
                                    onToggled: {
                                        model.subUse = checked
                                        console.log("model.subUse = " + checked)
                                    }
                                }

                                StepLabel {
                                    text: qsTr("光强:")
                                }

                                // Written back only when the operator changes it, so that
                                // a value outside the box's range keeps its own.
                                ZRSpinBox {
                                    width: 130
                                    anchors.verticalCenter: parent.verticalCenter
                                    from: 1
                                    to: 100
                                    value: model.subValue
                                    leftBackgroundColor: "transparent"
                                    rightBackgroundColor: "transparent"
                                    mediumBackgroundColor: "transparent"
                                    leftTextColor: "#696969"
                                    rightTextColor: "#696969"
                                    mediumTextColor: "#696969"
                                    textBorderColor: "#4F4F4F"
                                    Keys.priority: Keys.AfterItem
                                    Keys.onReturnPressed: event.accepted = true
                                    Keys.onEnterPressed: event.accepted = true
                                    onValueModified: {
                                        model.subValue = value
                                        console.log("model.subValue = " + value)
                                    }
                                }

                                StepLabel {
                                    text: qsTr("持续时间(s):")
                                }

                                SecondsField {
                                    objectName: "runTimeField"
                                    seconds: model.subRunTime
                                    onSecondsEdited: {
                                        model.subRunTime = typedSeconds
                                        console.log("model.subRunTime = " + typedSeconds)
                                    }
                                }

                                StepLabel {
                                    text: qsTr("等待时间(s):")
                                }

                                SecondsField {
                                    objectName: "waitTimeField"
                                    seconds: model.subWaitTime
                                    onSecondsEdited: {
                                        model.subWaitTime = typedSeconds
                                        console.log("model.subWaitTime = " + typedSeconds)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                EditorButton {
                    objectName: "addButton"
                    text: qsTr("添加")
                    onClicked: {
                        const name = qsTr("序列") + root.sequenceCount
                        for (let channel = 1; channel <= root.chanelCount; ++channel)
                            root.addModelData(name, channel, true, 15, 10, 10)
                        ++root.sequenceCount
                    }
                }

                EditorButton {
                    objectName: "deleteButton"
                    text: qsTr("删除")
                    onClicked: {
                        if (seqListView.currentIndex < 0)
                            return
                        listModel.remove(seqListView.currentIndex)
                        seqListView.currentIndex = -1
                    }
                }

                EditorButton {
                    objectName: "importButton"
                    text: qsTr("导入")
                    onClicked: {
                        fileDialog.selectExisting = true
                        fileDialog.title = qsTr("打开文件")
                        fileDialog.open()
                    }
                }

                EditorButton {
                    objectName: "exportButton"
                    text: qsTr("导出")
                    onClicked: {
                        root.rebuildStore()
                        fileDialog.selectExisting = false
                        fileDialog.title = qsTr("另存为")
                        fileDialog.open()
                    }
                }

                // Why the last import or export failed, until the next one.
                ProblemText {
                    id: fileMessage
                    objectName: "fileMessage"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    font.pixelSize: 12
                }

                EditorButton {
                    objectName: "confirmButton"
                    text: qsTr("确定")
                    onClicked: {
                        root.rebuildStore()
                        root.close()
                    }
                }

                EditorButton {
                    objectName: "cancelButton"
                    text: qsTr("取消")
                    onClicked: root.close()
                }
            }
        }
    }

    Dialogs.FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        title: qsTr("另存为")
        // Qt's dialogs read a filter as "text (patterns)"; anything after the
        // closing parenthesis would make the whole text the pattern.
        nameFilters: [qsTr("JSON 文件 (*.json)")]
        selectExisting: false
        onAccepted: root.acceptFile(fileUrl)
    }
}
