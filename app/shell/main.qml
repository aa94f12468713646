import QtQml 2.12
import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Qt.labs.settings 1.1
import LanguageChoice 1.0
import SequenceSession 1.0
import WindowPlacement 1.0
import "ZRCustomControl"
import "Qml"

ApplicationWindow {
    id: window

    property int channelCount: 8
    // The channel count the grid was last laid out for; a count outside
    // 1 to 8 leaves it as it is.
    property int gridLayoutCount: 8
    property bool panelsEnabled: false
    readonly property bool connected: hostCtrler.connected
    property bool portChosenByOperator: false
    readonly property var channelColors: ["#9B30FF", "#00BFFF", "#00FF00", "#FF0000",
                                          "#FFEBCD", "#00CED1", "#FFFF00", "#FF00FF"]

    // The designed size where the screen has room, else the screen's
    // available area; the last size and place where that screen still is.
    readonly property rect placement: WindowPlacement.initial(Qt.size(1660, 900))
    // Below this the panels' labels and the sequence area's buttons no longer
    // fit: a smaller window scrolls the layout.
    readonly property size layoutMinimum: Qt.size(1200, 700)

    visible: true
    x: placement.x
    y: placement.y
    width: placement.width
    height: placement.height
    minimumWidth: Math.min(960, placement.width)
    minimumHeight: Math.min(540, placement.height)
    title: connected ? "Lucivo – " + lightModeCbx.currentText + " – "
                       + portLabel(serialComboBox.currentText)
                     : "Lucivo"
    color: "#262626"

    function layOutGrid(count) {
        if (count >= 1 && count <= 8)
            gridLayoutCount = count
    }

    // Ports announced by a board simulator are paths in its port folder:
    // the link's own name tells them apart.
    function portLabel(port) {
        return port.indexOf("/") >= 0 ? port.substring(port.lastIndexOf("/") + 1) : port
    }

    // The port of the last successful connection, else the first USB, ACM
    // or virtual port, else the first; until the operator picks one.
    function preselectPort() {
        if (portChosenByOperator || connected)
            return
        var best = -1
        var bestRank = 3
        for (var i = 0; i < portModel.count; ++i) {
            var port = portModel.get(i).text
            var rank = port === settings.lastPort ? 0
                     : (/ttyUSB|ttyACM/.test(port) || port.indexOf("/") >= 0) ? 1 : 2
            if (rank < bestRank) {
                best = i
                bestRank = rank
            }
        }
        if (best >= 0) {
            serialComboBox.currentIndex = best
            selectRememberedBoardType(portModel.get(best).text)
        }
    }

    // The board type that last connected on port, kept per port.
    function rememberBoardType(port, boardType) {
        var types = JSON.parse(settings.boardTypeByPort)
        types[port] = boardType
        settings.boardTypeByPort = JSON.stringify(types)
    }

    function selectRememberedBoardType(port) {
        var types = JSON.parse(settings.boardTypeByPort)
        if (types.hasOwnProperty(port) && types[port] >= 0 && types[port] < lightModeCbx.count)
            lightModeCbx.currentIndex = types[port]
    }


    // Selects a control mode; one already selected is sent again, since a
    // board that was newly connected need not hold it.
    function selectControlMode(text) {
        var index = controlModeCbx.find(text)
        if (index < 0)
            return
        if (controlModeCbx.currentIndex === index)
            hostCtrler.setControlMode(index)
        else
            controlModeCbx.currentIndex = index
    }

    // The window follows the host control's connection signals, so that a
    // connection made through the control socket shows here as well.
    function connectOrDisconnect() {
        if (!hostCtrler.connected) {
            if (!hostCtrler.usartConnect(serialComboBox.currentText))
                connectionMessage.text = qsTr("连接失败：") + hostCtrler.lastConnectError()
        } else {
            if (!hostCtrler.disConnect())
                connectionMessage.text = qsTr("断开失败：") + hostCtrler.lastConnectError()
        }
    }

    // A refused entry is said in the message line until it is mended.
    property string entryRefusal: ""

    function showEntryRefusal(message) {
        connectionMessage.text = message
        entryRefusal = message
    }

    function clearEntryRefusal() {
        if (entryRefusal !== "" && connectionMessage.text === entryRefusal)
            connectionMessage.text = ""
        entryRefusal = ""
    }

    function showConnected(port) {
        var index = serialComboBox.find(port)
        if (index >= 0)
            serialComboBox.currentIndex = index
        connectionMessage.text = ""
        settings.lastPort = port
        selectControlMode(qsTr("串口控制光强"))
        serialComboBox.enabled = false
        lightModeCbx.enabled = false
        channelCount = hostCtrler.getBoardType()
        sequenceCtrlItem.chanelCount = channelCount
        sequenceCtrlItem.bConnected = true
        layOutGrid(channelCount)
        panelsEnabled = true
    }

    function showDisconnected() {
        connectionMessage.text = ""
        sequenceCtrlItem.bConnected = false
        panelsEnabled = false
        selectControlMode(qsTr("旋钮控制光强"))
        serialComboBox.enabled = true
        lightModeCbx.enabled = true
    }

    // Waits for the run's threads, which call hostCtrler, before the engine
    // destroys it.
    onClosing: {
        WindowPlacement.remember(Qt.rect(x, y, width, height))
        seqThread.sequenceStopAndWait()
    }

    Settings {
        id: settings
        category: "window"
        property bool allOffOnRelease: true
        property string lastPort: ""
        // JSON: port name to the board type (index of the type box) that connected there.
        property string boardTypeByPort: "{}"
        onAllOffOnReleaseChanged: hostCtrler.setAllOffOnRelease(allOffOnRelease)
        Component.onCompleted: hostCtrler.setAllOffOnRelease(allOffOnRelease)
        // Read when the window is complete, which may be after the first ports came.
        onLastPortChanged: window.preselectPort()
    }

    Connections {
        target: hostCtrler
        function onSerialGather(serial) {
            portModel.append({ text: serial, accessHint: hostCtrler.portAccessHint(serial) })
            portWidths.widest = Math.max(portWidths.widest, portWidths.advanceWidth(serial))
            window.preselectPort()
        }
        function onSigBoardConnected(port, boardType) {
            window.rememberBoardType(port, boardType)
            window.showConnected(port)
        }
        function onSigBoardDisconnected() {
            window.showDisconnected()
        }
        function onSigBoardTypeChanged(type) {
            lightModeCbx.currentIndex = type
        }
        // Beside what the line says already (the board being reconnected).
        function onSigCommandsDropped(notice) {
            connectionMessage.text = connectionMessage.text === ""
                ? notice : connectionMessage.text + " " + notice
        }
        function onSigConnectFlag(port, State) {
            if (State) {
                var index = serialComboBox.find(port)
                if (index >= 0)
                    serialComboBox.currentIndex = index
                serialComboBox.enabled = false
                connectionMessage.text = ""
            } else {
                serialComboBox.enabled = true
                connectionMessage.text = qsTr("与板卡的连接已断开，正在重新连接…")
            }
            panelsEnabled = State
        }
    }

    Connections {
        target: seqThread
        // How the last run failed, until the next run or connect.
        function onSigRunMessage(text) {
            connectionMessage.text = text
        }
    }

    // The kept sequences that could not be read or saved.
    Connections {
        target: SequenceSession
        function onNoticeChanged() {
            if (SequenceSession.notice !== "")
                connectionMessage.text = SequenceSession.notice
        }
    }

    ListModel {
        id: portModel
    }

    FontMetrics {
        id: portWidths
        property real widest: 0
        font: serialComboBox.font
    }

    // The whole layout, scrolled where the window is smaller than it needs.
    Flickable {
        id: windowScroll
        objectName: "windowScroll"
        anchors.fill: parent
        contentWidth: Math.max(width, window.layoutMinimum.width)
        contentHeight: Math.max(height, window.layoutMinimum.height)
        // Room beside the layout for the scroll bars, so that they cover nothing.
        rightMargin: verticalBar.visible ? verticalBar.width : 0
        bottomMargin: horizontalBar.visible ? horizontalBar.height : 0
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            id: verticalBar
            objectName: "verticalBar"
            policy: windowScroll.contentHeight > windowScroll.height ? ScrollBar.AlwaysOn
                                                                     : ScrollBar.AlwaysOff
        }
        ScrollBar.horizontal: ScrollBar {
            id: horizontalBar
            objectName: "horizontalBar"
            policy: windowScroll.contentWidth > windowScroll.width ? ScrollBar.AlwaysOn
                                                                   : ScrollBar.AlwaysOff
        }

        // A click on the window's background takes the focus, so that a
        // typed entry is taken (or refused) as Tab would.
        MouseArea {
            objectName: "backgroundFocus"
            width: windowScroll.contentWidth
            height: windowScroll.contentHeight
            onPressed: forceActiveFocus()
        }
    }

    Column {
        id: mainColumn
        parent: windowScroll.contentItem
        x: 10
        y: 10
        width: windowScroll.contentWidth - 20
        height: windowScroll.contentHeight - 20
        spacing: 10

        Row {
            id: portRow
            width: parent.width
            height: parent.height / 20
            spacing: 20

            ZRComboBox {
                id: lightModeCbx
                objectName: "lightModeCbx"
                width: portRow.width / 10
                height: portRow.height
                font.pixelSize: 15
                model: [qsTr("LED 光源"), qsTr("激光控制板")]
                onCurrentIndexChanged: hostCtrler.setBoardType(currentIndex)
            }

            ZRComboBox {
                id: serialComboBox
                objectName: "serialComboBox"
                width: portRow.width / 10
                height: portRow.height
                font.pixelSize: 15
                currentIndex: 0
                model: portModel
                textRole: "text"
                hintRole: "accessHint"
                displayText: window.portLabel(currentText)
                popup.width: Math.max(width, portWidths.widest + 30)
                ToolTip.visible: hovered && currentText !== ""
                ToolTip.text: currentIndex >= 0 && currentIndex < portModel.count
                              && portModel.get(currentIndex).accessHint !== ""
                              ? currentText + "\n" + portModel.get(currentIndex).accessHint
                              : currentText
                onActivated: {
                    window.portChosenByOperator = true
                    window.selectRememberedBoardType(currentText)
                }
                // The ports are scanned as soon as the window's first frame is
                // up, not before it; then no frame calls here again.
                Connections {
                    id: firstFrame
                    target: window
                    function onFrameSwapped() {
                        firstFrame.enabled = false
                        hostCtrler.serialInit()
                    }
                }
            }

            ZRButton {
                id: serialControl
                objectName: "serialControl"
                width: portRow.width / 10
                height: portRow.height
                text: hostCtrler.connected ? qsTr("断开") : qsTr("连接")
                font.bold: true
                font.pixelSize: 15
                visible: true
                background: Rectangle {
                    radius: 8
                    border.color: "black"
                    border.width: 1
                    opacity: serialControl.pressed ? 0.5 : (serialControl.hovered ? 1 : 0.7)
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "#6A7287" }
                        GradientStop { position: 1.0; color: "#454d62" }
                    }
                }
                onClicked: window.connectOrDisconnect()
            }

            ZRComboBox {
                id: controlModeCbx
                objectName: "controlModeCbx"
                width: portRow.width / 10
                height: portRow.height
                font.pixelSize: 15
                currentIndex: 0
                model: [qsTr("旋钮控制光强"), qsTr("串口控制光强")]
                onCurrentIndexChanged: hostCtrler.setControlMode(currentIndex)
            }

            ZRButton {
                objectName: "allOffButton"
                width: portRow.width / 10
                height: portRow.height
                text: qsTr("全部关闭")
                font.pixelSize: 15
                buttonBorderColor: enabled ? "#FF5A5A" : "#666666"
                buttonTextColor: "white"
                enabled: window.connected
                // Stops a run first: its executor would switch channels on again.
                onClicked: seqThread.switchAllOff()
            }

            CustomCheckBox {
                objectName: "allOffOnReleaseBox"
                width: portRow.width * 1.5 / 10
                height: portRow.height
                text: qsTr("退出或断开时全部关闭")
                font.pixelSize: 13
                checked: settings.allOffOnRelease
                onToggled: settings.allOffOnRelease = checked
            }

            // What went wrong with the connection, until it is made again.
            // At start: a log that cannot be written (logNotice, from start-up),
            // or the last session's sequences that could not be read.
            ProblemText {
                id: connectionMessage
                objectName: "connectionMessage"
                text: typeof logNotice === "string" && logNotice !== "" ? logNotice
                                                                       : SequenceSession.notice
                width: portRow.width * 2.5 / 10 - 8 * portRow.spacing - aboutButton.width
                height: portRow.height
                // The log file stops taking lines (a full disk), or takes them again.
                Connections {
                    target: typeof appLog === "object" ? appLog : null
                    function onSigWriteNotice(text) { connectionMessage.text = text }
                }
            }

            // The language of the texts from the next start on; the names
            // are in their own languages, so they are not translated.
            ZRComboBox {
                id: languageCbx
                objectName: "languageCbx"
                width: portRow.width / 10
                height: portRow.height
                font.pixelSize: 15
                model: LanguageChoice.names
                currentIndex: LanguageChoice.languages.indexOf(LanguageChoice.current)
                onActivated: {
                    const note = LanguageChoice.choose(LanguageChoice.languages[index])
                    if (note !== "")
                        ToolTip.show(note, 5000)
                }
            }

            // The program and its version, as the package and --version name them.
            ZRButton {
                id: aboutButton
                objectName: "aboutButton"
                width: portRow.height * 1.8
                height: portRow.height
                text: qsTr("关于")
                font.pixelSize: 15
                buttonTextColor: "white"
                buttonBorderColor: "#8F8F8F"
                readonly property string about:
                    qsTr("Lucivo %1：多通道 LED 与激光光源控制").arg(Qt.application.version)
                onClicked: ToolTip.show(about, 8000)
            }
        }

        Rectangle {
            id: channelRect
            width: parent.width
            height: parent.height * 3 / 4 - parent.height / 20
            color: "transparent"

            Grid {
                id: channelGrid
                objectName: "channelGrid"

                // One column for one panel, else two, with rows as the count needs.
                readonly property int shownColumns: window.gridLayoutCount === 1 ? 1 : 2
                readonly property int shownRows: Math.ceil(window.gridLayoutCount / shownColumns)
                readonly property real cellWidth:
                    width / shownColumns - spacing * (shownColumns - 1) / shownColumns
                readonly property real cellHeight:
                    height / shownRows - spacing * (shownRows - 1) / shownRows

                anchors.fill: parent
                columns: 2
                rows: 4
                spacing: 10

                Repeater {
                    model: window.channelColors

                    Rectangle {
                        objectName: "rect" + (index + 1)
                        width: channelGrid.cellWidth
                        height: channelGrid.cellHeight
                        visible: index < window.gridLayoutCount
                        color: "transparent"

                        ChannelItem {
                            objectName: "channeItem" + (index + 1)
                            anchors.fill: parent
                            borderColor: modelData
                            channelNumber: index + 1
                            channelState: channelStates.channels[index]
                            buttonEnable: window.panelsEnabled && channelNumber <= window.channelCount
                            knobMode: controlModeCbx.currentIndex === 0
                            onEntryRefused: window.showEntryRefusal(message)
                            onEntryMended: window.clearEntryRefusal()
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: parent.height / 4 - 20
            color: "transparent"
            border.width: 2
            border.color: "#00CED1"
            radius: 5

            SequenceCtrlItem {
                id: sequenceCtrlItem
                objectName: "sequenceCtrlItem"
                channelColors: window.channelColors
            }
        }
    }
}
