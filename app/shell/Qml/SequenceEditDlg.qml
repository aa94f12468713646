import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import FileChoices 1.0
import SequenceSession 1.0
import "../ZRCustomControl"

// The sequence editor: builds sequences channel by channel, imports and
// exports them as files and confirms them into the sequencer's store.
Dialog {
    id: root

    property int chanelCount: 8
    property var channelColors: []
    property int sequenceCount: 1
    // Time fields whose text is refused; confirming and exporting wait for none.
    property int refusedFields: 0
    // The step of the current sequence that a click on the timeline chose; -1 none.
    property int selectedStep: -1
    readonly property real maxSeconds: 86400
    // What "取消" gives back: the store and the list as they were when the
    // editor opened; "确定" keeps what the editor holds.
    property string storeWhenOpened: "[]"
    property var listWhenOpened: []
    property bool keepOnClose: false
    // How the next file chosen for import meets the editor's sequences.
    property bool importAppends: false
    // From the import's start until its sequences are all listed.
    property bool importing: false

    title: qsTr("序列编辑")
    standardButtons: Dialog.NoButton
    // Within a small window, whose whole layout scrolls.
    width: Math.min(900, Overlay.overlay ? Overlay.overlay.width - 20 : 900)
    height: Math.min(600, Overlay.overlay ? Overlay.overlay.height - 20 : 600)
    // Not modal, so that a run can be stopped while the editor is open.
    modal: false
    closePolicy: Popup.CloseOnEscape
    focus: true
    anchors.centerIn: Overlay.overlay

    onOpened: {
        storeWhenOpened = seqThread.getSequencesForEditor()
        listWhenOpened = listedSequences()
        keepOnClose = false
    }
    onClosed: {
        if (!keepOnClose) {
            const sequences = JSON.parse(storeWhenOpened)
            restoreStore(sequences)
            listStoreInRunList(sequences)
            showList(listWhenOpened)
        }
        SequenceSession.keep(seqThread)
    }
    // Made when first opened: lists the store's sequences, the last
    // session's among them.
    Component.onCompleted: {
        const sequences = JSON.parse(seqThread.getSequencesForEditor())
        if (sequences.length === 0)
            return
        showList(mergedByName(sequences))
        sequenceCount = sequences.length + 1
    }

    // Grey while disabled, so that a button waiting for a refused field reads as such.
    component EditorButton: ZRButton {
        Layout.preferredWidth: 80
        Layout.preferredHeight: 30
        buttonBorderColor: enabled ? "#0000EE" : "#666666"
        buttonTextColor: enabled ? "white" : "#999999"
    }

    component StepLabel: Text {
        anchors.verticalCenter: parent.verticalCenter
        color: "#4F4F4F"
    }

    // Seconds with up to three decimals ("." or ","), up to a day; zero
    // only where allowZero. Other text is refused: the field turns red and
    // keeps the text, the step keeps its time.
    component SecondsField: TextField {
        property real seconds
        property bool allowZero: false
        property bool refused: false
        signal secondsEdited(real typedSeconds)

        width: 100
        anchors.verticalCenter: parent.verticalCenter
        text: String(seconds)
        Keys.priority: Keys.AfterItem
        Keys.onReturnPressed: event.accepted = true
        Keys.onEnterPressed: event.accepted = true
        background: Rectangle {
            implicitWidth: 100
            implicitHeight: 30
            border.width: parent.refused ? 2 : 1
            border.color: parent.refused ? "red" : (parent.activeFocus ? "#0066ff" : "#bdbdbd")
        }
        onRefusedChanged: root.countRefusal(refused)
        Component.onDestruction: {
            if (refused)
                root.countRefusal(false)
        }
        onEditingFinished: {
            var typed = root.parseSeconds(text, allowZero)
            refused = isNaN(typed)
            if (refused)
                return
            secondsEdited(typed)
            text = Qt.binding(function() { return String(seconds) })
        }
    }

    function countRefusal(refused) {
        refusedFields += refused ? 1 : -1
    }

    // The whole list as the timeline reads it, a short while after sequences
    // came or went; a step's edit goes to the timeline by itself.
    function timelineOutdated() {
        // An import gives the timeline its sequences once, when all are listed.
        if (!importing)
            timelineRefresh.restart()
    }

    function selectStep(sequence, step) {
        seqListView.currentIndex = sequence
        seqListView.positionViewAtIndex(sequence, ListView.Contain)
        if (seqListView.currentItem)
            seqListView.currentItem.folded = false
        selectedStep = step
    }

    Timer {
        id: timelineRefresh
        interval: 150
        onTriggered: editorTimeline.sequencesJson = JSON.stringify(root.listedSequences())
    }

    Connections {
        target: listModel
        function onCountChanged() { root.timelineOutdated() }
    }

    function parseSeconds(text, allowZero) {
        if (!/^\s*\d+([.,]\d{1,3})?\s*$/.test(text))
            return NaN
        const seconds = Number(text.trim().replace(",", "."))
        if (seconds > maxSeconds || (seconds === 0 && !allowZero))
            return NaN
        return seconds
    }

    // The first "序列n" not in use.
    function firstFreeNumber() {
        const used = {}
        for (let i = 0; i < listModel.count; ++i)
            used[listModel.get(i).seqName] = true
        let number = 1
        while (used[qsTr("序列") + number])
            ++number
        return number
    }

    // The run list names exactly the store's sequences.
    function listStoreInRunList(sequences) {
        sequenceRunModel.setSeqNames(sequences.map(function(sequence) {
            return sequence.seqName
        }))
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

    // The list's sequences in the shape getSequencesForEditor gives them.
    function listedSequences() {
        const sequences = []
        for (let i = 0; i < listModel.count; ++i) {
            const sequence = listModel.get(i)
            const steps = []
            for (let j = 0; j < sequence.subNode.count; ++j) {
                const step = sequence.subNode.get(j)
                steps.push({ subChannel: step.subChannel, subUse: step.subUse,
                             subValue: step.subValue, subRunTime: step.subRunTime,
                             subWaitTime: step.subWaitTime })
            }
            sequences.push({ seqName: sequence.seqName, subNode: steps })
        }
        return sequences
    }

    function showList(sequences) {
        listModel.clear()
        listModel.append(sequences)
        // These are the sequences as they are; reading them back from the
        // list would cost far more with thousands of steps.
        timelineRefresh.stop()
        editorTimeline.sequencesJson = JSON.stringify(sequences)
    }

    // Each step goes to the store under its own channel, with its times in
    // milliseconds.
    function restoreStore(sequences) {
        seqThread.clearSeq()
        seqThread.clearChannelSeq()
        for (let i = 0; i < sequences.length; ++i) {
            const sequence = sequences[i]
            for (let j = 0; j < sequence.subNode.length; ++j) {
                const step = sequence.subNode[j]
                seqThread.addChannelSeqMs(sequence.seqName, step.subChannel, step.subUse,
                                          step.subValue, Math.round(step.subRunTime * 1000),
                                          Math.round(step.subWaitTime * 1000))
            }
            seqThread.addSeq()
        }
    }

    function rebuildStore() {
        restoreStore(listedSequences())
        listStoreInRunList(JSON.parse(seqThread.getSequencesForEditor()))
    }

    // Sequences of one name become one, each step keeps its channel.
    function mergedByName(sequences) {
        const indexByName = {}
        const shown = []
        for (let i = 0; i < sequences.length; ++i) {
            const sequence = sequences[i]
            const index = indexByName[sequence.seqName]
            if (index === undefined) {
                indexByName[sequence.seqName] = shown.length
                shown.push(sequence)
            } else {
                shown[index].subNode = shown[index].subNode.concat(sequence.subNode)
            }
        }
        return shown
    }

    // Each sequence is shown with all of its own steps, so that confirming
    // or exporting afterwards writes the file's sequences back whole. A file
    // that can't be read, or holds no sequence, leaves the list and the store
    // as they were. Appended, the file's sequences follow the list's and the
    // store holds both. The file is read off the window's thread, then
    // listed a slice a frame, so that a large file never freezes the window;
    // the message line tells how far it got.
    function importFile(fileUrl) {
        if (importing || !seqThread.startImport(fileUrl))
            return
        importing = true
        fileMessage.text = qsTr("正在读取文件…")
    }

    Connections {
        target: seqThread
        function onSigImportDone(imported) { root.listImported(imported) }
    }

    Timer {
        id: importListing
        property int next: 0
        property var indexByName: ({})
        interval: 1
        repeat: true
        onTriggered: root.listImportSlice()
    }

    function listImported(imported) {
        if (!imported) {
            importing = false
            fileMessage.text = qsTr("导入失败：") + seqThread.lastFileError()
            return
        }
        const indexByName = {}
        if (importAppends) {
            for (let i = 0; i < listModel.count; ++i)
                indexByName[listModel.get(i).seqName] = i
        }
        importListing.indexByName = indexByName
        importListing.next = 0
        importListing.start()
    }

    // As many slices as fit in a frame's share of time.
    function listImportSlice() {
        const count = seqThread.importedCount()
        const started = Date.now()
        // Replaced, the old list goes first, also a slice at a time.
        if (!importAppends && importListing.next === 0 && listModel.count > 0) {
            const removed = Math.min(listModel.count, 2000)
            listModel.remove(listModel.count - removed, removed)
            return
        }
        const indexByName = importListing.indexByName
        while (importListing.next < count && Date.now() - started < 25) {
            const slice = JSON.parse(seqThread.importedSlice(importListing.next, 100))
            for (let i = 0; i < slice.length; ++i) {
                const index = indexByName[slice[i].seqName]
                if (index === undefined) {
                    indexByName[slice[i].seqName] = listModel.count
                    listModel.append(slice[i])
                } else {
                    listModel.get(index).subNode.append(slice[i].subNode)
                }
            }
            importListing.next += slice.length
        }
        fileMessage.text = qsTr("正在导入：%1 / %2 个序列").arg(importListing.next).arg(count)
        if (importListing.next < count)
            return
        importListing.stop()
        timelineRefresh.stop()
        // The rest in steps of their own, a frame between them.
        Qt.callLater(function() {
            if (importAppends) {
                rebuildStore()
                editorTimeline.sequencesJson = JSON.stringify(listedSequences())
            } else {
                editorTimeline.sequencesJson = seqThread.importedJson()
            }
            Qt.callLater(endImport)
        })
    }

    function endImport() {
        if (!importAppends)
            sequenceRunModel.setSeqNames(seqThread.storedSequenceNames())
        seqThread.endImport()
        importListing.indexByName = {}
        sequenceCount = seqThread.getSequenceCount() + 1
        fileMessage.text = seqThread.lastFileNotice()
        SequenceSession.keep(seqThread)
        importing = false
    }

    function chooseImportFile(appends) {
        importAppends = appends
        openFileDialog(true, qsTr("打开文件"))
    }

    // In the folder of the last sequence file.
    function openFileDialog(selectExisting, title) {
        const dialog = fileDialog.made()
        dialog.selectExisting = selectExisting
        dialog.title = title
        dialog.folder = FileChoices.folderFor("sequences")
        dialog.open()
    }

    function acceptFile(path) {
        console.log("选择的文件路径: " + path)
        fileMessage.text = ""
        if (path === "")
            fileMessage.text = qsTr("没有选择文件")
        else if (fileDialog.item.selectExisting)
            importFile(path)
        else if (!seqThread.writeSequenceFile(path))
            fileMessage.text = qsTr("导出失败：") + seqThread.lastFileError()
    }

    contentItem: Item {
        id: editorContent
        focus: true
        Keys.onPressed: {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                console.log("按下 Enter 键，但不会关闭对话框")
                event.accepted = true
            }
        }

        // A click on the editor's background takes the focus, so that a
        // typed entry is taken (or refused) as Tab would.
        MouseArea {
            anchors.fill: parent
            onPressed: editorContent.forceActiveFocus()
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
                        readonly property int sequenceIndex: index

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
                                objectName: "stepRow"
                                readonly property bool selected:
                                    sequenceColumn.ListView.isCurrentItem && root.selectedStep === index
                                // Any field of the step, so the timeline follows every edit.
                                readonly property var stepState: [model.subChannel, model.subUse,
                                    model.subValue, model.subRunTime, model.subWaitTime]

                                visible: !sequenceColumn.folded
                                height: 40
                                spacing: 5
                                leftPadding: 10
                                onStepStateChanged: editorTimeline.view.updateStep(
                                    sequenceColumn.sequenceIndex, index, model.subChannel,
                                    model.subUse, model.subValue, model.subRunTime,
                                    model.subWaitTime)

                                // Marks the step a click on the timeline chose.
                                Rectangle {
                                    width: 4
                                    height: 30
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: parent.selected ? "#00BFFF" : "transparent"
                                }

                                // A channel the board lacks is kept, and said to be lacking.
                                CheckBox {
                                    objectName: "channelBox"
                                    width: model.subChannel > root.chanelCount ? 160 : 100
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: model.subChannel > root.chanelCount
                                          ? qsTr("%1（板卡无此通道）").arg(model.subChannel)
                                          : model.subChannel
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
                                NumberEntry {
                                    objectName: "stepIntensity"
                                    width: 130
                                    anchors.verticalCenter: parent.verticalCenter
                                    decimals: 1
                                    value: Math.round(model.subValue * scale)
                                    leftBackgroundColor: "transparent"
                                    rightBackgroundColor: "transparent"
                                    mediumBackgroundColor: "transparent"
                                    leftTextColor: "#696969"
                                    rightTextColor: "#696969"
                                    mediumTextColor: "#696969"
                                    frameColor: "#4F4F4F"
                                    Keys.priority: Keys.AfterItem
                                    Keys.onReturnPressed: event.accepted = true
                                    Keys.onEnterPressed: event.accepted = true
                                    onRefusedChanged: root.countRefusal(refused)
                                    Component.onDestruction: {
                                        if (refused)
                                            root.countRefusal(false)
                                    }
                                    onEntryRefused: fileMessage.text =
                                        qsTr("光强“%1”未被接受：%2").arg(typed).arg(reason)
                                    onEntryMended: fileMessage.text = ""
                                    onValueModified: {
                                        model.subValue = number
                                        console.log("model.subValue = " + number)
                                    }
                                }

                                // In the order a run carries them out.
                                StepLabel {
                                    text: qsTr("先等待")
                                }

                                SecondsField {
                                    objectName: "waitTimeField"
                                    allowZero: true
                                    seconds: model.subWaitTime
                                    onSecondsEdited: {
                                        model.subWaitTime = typedSeconds
                                        console.log("model.subWaitTime = " + typedSeconds)
                                    }
                                }

                                StepLabel {
                                    text: qsTr("秒，再点亮")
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
                                    text: qsTr("秒")
                                }

                                // What keeps the step from running on this board, or on any.
                                ProblemText {
                                    objectName: "stepProblem"
                                    width: 230
                                    height: parent.height
                                    font.pixelSize: 12
                                    text: {
                                        root.chanelCount
                                        return seqThread.stepProblem(
                                            model.subChannel, model.subValue,
                                            Math.round(model.subRunTime * 1000),
                                            Math.round(model.subWaitTime * 1000))
                                    }
                                }
                            }
                        }
                    }
                }
            }

            SequenceTimeline {
                id: editorTimeline
                objectName: "editorTimeline"
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                channelCount: root.chanelCount
                channelColors: root.channelColors
                onBarClicked: root.selectStep(sequence, step)
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                EditorButton {
                    objectName: "addButton"
                    text: qsTr("添加")
                    onClicked: {
                        const number = root.firstFreeNumber()
                        const name = qsTr("序列") + number
                        for (let channel = 1; channel <= root.chanelCount; ++channel)
                            root.addModelData(name, channel, true, 15, 10, 10)
                        root.sequenceCount = number + 1
                    }
                }

                EditorButton {
                    objectName: "deleteButton"
                    text: qsTr("删除")
                    onClicked: {
                        if (seqListView.currentIndex >= 0)
                            deleteQuestion.open()
                    }
                }

                EditorButton {
                    objectName: "importButton"
                    text: qsTr("导入")
                    enabled: !root.importing
                    onClicked: {
                        if (listModel.count > 0)
                            importQuestion.open()
                        else
                            root.chooseImportFile(false)
                    }
                }

                EditorButton {
                    objectName: "exportButton"
                    text: qsTr("导出")
                    enabled: root.refusedFields === 0 && !root.importing
                    onClicked: {
                        root.rebuildStore()
                        root.openFileDialog(false, qsTr("另存为"))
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
                    enabled: root.refusedFields === 0 && !root.importing
                    onClicked: {
                        root.rebuildStore()
                        root.keepOnClose = true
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

    // Asks once, naming the sequence, before it leaves the list.
    Dialog {
        id: deleteQuestion
        objectName: "deleteQuestion"
        readonly property string name: seqListView.currentIndex >= 0
                                        ? listModel.get(seqListView.currentIndex).seqName : ""
        title: qsTr("删除序列")
        width: 360
        height: 160
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.NoButton
        contentItem: Column {
            spacing: 15
            Text {
                objectName: "deleteQuestionText"
                text: qsTr("删除序列“%1”？").arg(deleteQuestion.name)
            }
            Row {
                spacing: 10
                EditorButton {
                    objectName: "deleteYesButton"
                    width: 80
                    height: 30
                    text: qsTr("删除")
                    onClicked: {
                        listModel.remove(seqListView.currentIndex)
                        seqListView.currentIndex = -1
                        deleteQuestion.close()
                    }
                }
                EditorButton {
                    objectName: "deleteNoButton"
                    width: 80
                    height: 30
                    text: qsTr("取消")
                    onClicked: deleteQuestion.close()
                }
            }
        }
    }

    // Asked before the file is chosen, so that the editor's sequences are
    // never dropped without the operator's word.
    Dialog {
        id: importQuestion
        objectName: "importQuestion"
        title: qsTr("导入序列")
        width: 420
        height: 160
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.NoButton
        contentItem: Column {
            spacing: 15
            Text {
                text: qsTr("编辑器中已有序列：用文件中的序列替换它们，还是追加在后面？")
                width: parent.width
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 10
                EditorButton {
                    objectName: "importReplaceButton"
                    width: 80
                    height: 30
                    text: qsTr("替换")
                    onClicked: {
                        importQuestion.close()
                        root.chooseImportFile(false)
                    }
                }
                EditorButton {
                    objectName: "importAppendButton"
                    width: 80
                    height: 30
                    text: qsTr("追加")
                    onClicked: {
                        importQuestion.close()
                        root.chooseImportFile(true)
                    }
                }
                EditorButton {
                    objectName: "importCancelButton"
                    width: 80
                    height: 30
                    text: qsTr("取消")
                    onClicked: importQuestion.close()
                }
            }
        }
    }

    OnDemandLoader {
        id: fileDialog
        document: "FileChooser.qml"
        // Qt's dialogs read a filter as "text (patterns)"; anything after the
        // closing parenthesis would make the whole text the pattern.
        initialProperties: ({
            objectName: "fileDialog",
            title: qsTr("另存为"),
            nameFilters: [qsTr("JSON 文件 (*.json)")],
            selectExisting: false
        })
    }

    // A typed name lies in the folder shown and gets ".json" when it has no suffix.
    Connections {
        target: fileDialog.item
        function onAccepted() {
            const dialog = fileDialog.item
            root.acceptFile(FileChoices.accept("sequences", dialog.fileUrl, dialog.folder, ".json",
                                               dialog.selectExisting))
        }
    }
}
