import QtQuick 2.12
import QtQuick.Controls 2.12
import "../ZRCustomControl"

// One light channel: its switch and intensity, and by board kind its shutter
// (laser board) or its pulse-width modulation (LED board).
Rectangle {
    id: root

    property var board: 0
    property var borderColor: ""
    property int channelNumber: 1
    property bool buttonEnable: false
    property int lightSliderCurValue: 0
    property var lightPowerState: qsTr("关")

    readonly property bool laserBoard: board === 1
    // The intensity last set on the panel or reported by the board.
    property real shownIntensity: lightSlider.value
    property bool pulseWidthOn: false
    readonly property int periodMs: Math.trunc(spinbox.value)
    readonly property int dutyPercent: Math.trunc(dutySlider.value)
    readonly property real onTimeMs: periodMs * dutyPercent / 100

    color: "#000000"
    radius: 5
    border.width: 2
    border.color: borderColor

    component RowLabel: Text {
        height: parent.height
        color: "white"
        font.pixelSize: 18
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    component PanelSpinBox: ZRSpinBox {
        height: parent.height
        font.pixelSize: 16
        leftBackgroundColor: "#18212B"
        rightBackgroundColor: "#18212B"
        mediumBackgroundColor: "#18212B"
        leftTextColor: "white"
        rightTextColor: "white"
        mediumTextColor: "white"
    }

    component PanelSlider: ZRSlider {
        height: parent.height
        from: 0
        to: 100
        stepSize: 1
    }

    // Grey frame while disabled, so that a disabled button reads as such.
    component PanelButton: ZRButton {
        height: parent.height
        font.pixelSize: 16
        buttonBorderColor: enabled ? buttonTextColor : "#666666"
    }

    // Splits a row into ten equal slots after its spacing; dimmed while
    // disabled, so that a panel out of use reads as such.
    component PanelRow: Row {
        property int itemCount: 1
        readonly property real slot: (width - spacing * (itemCount - 1)) / 10
        width: parent.width
        spacing: 8
        opacity: enabled ? 1 : 0.6
    }

    Column {
        id: rows

        // Shares of the height: the header two, every other row three; in a
        // tall panel the rows stop growing at a comfortable height.
        readonly property int shownShares: 2 + 3 * (root.laserBoard ? 2 : 3)
        readonly property real share: Math.min(
            maxShare, (root.height - 10 - spacing * (root.laserBoard ? 2 : 3)) / shownShares)
        readonly property real maxShare: 14

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        anchors.topMargin: 5
        spacing: 10
        enabled: root.buttonEnable

        Item {
            width: parent.width
            height: rows.share * 2

            Rectangle {
                width: parent.width / 4 - 15
                height: parent.height
                radius: 8
                color: root.borderColor

                Text {
                    anchors.centerIn: parent
                    text: qsTr("通道:") + root.channelNumber
                    color: "black"
                    font.pixelSize: 15
                }
            }
        }

        PanelRow {
            objectName: "intensityRow"
            height: rows.share * 3
            itemCount: 5

            RowLabel {
                width: parent.slot
                text: qsTr("光强:")
            }
            RowLabel {
                objectName: "intensityText"
                width: parent.slot
                text: root.shownIntensity.toFixed(1)
            }
            PanelSpinBox {
                id: lightValueSpinbox
                objectName: "lightValueSpinbox"
                width: parent.slot * 2
                from: 0
                to: 100
                value: 10
                textBorderColor: root.borderColor
                onValueChanged: {
                    root.shownIntensity = value
                    hostCtrler.setChannelValue(root.channelNumber, value)
                }
            }
            PanelSlider {
                id: lightSlider
                objectName: "lightSlider"
                width: parent.slot * 5
                value: root.lightSliderCurValue
                sliderCompleteColor: root.borderColor
                onValueChanged: root.shownIntensity = value
                onPressedChanged: {
                    if (!pressed)
                        hostCtrler.setChannelValue(root.channelNumber, value)
                }
            }
            PanelButton {
                id: switchControl
                objectName: "switchControl"
                width: parent.slot
                text: root.lightPowerState
                buttonTextColor: root.borderColor
                enabled: !root.pulseWidthOn
                onClicked: {
                    console.log("Channel Number:", root.channelNumber)
                    if (text === qsTr("开")) {
                        text = qsTr("关")
                        hostCtrler.setChannelSwitch(root.channelNumber)
                    } else {
                        text = qsTr("开")
                        hostCtrler.setCloseChannel(root.channelNumber)
                    }
                }
            }
        }

        PanelRow {
            objectName: "shutterRow"
            visible: root.laserBoard
            height: rows.share * 3
            itemCount: 2

            RowLabel {
                width: parent.slot * 2
                text: qsTr("挡板开关 ")
            }
            PanelButton {
                id: shutterControl
                objectName: "shutterControl"
                width: parent.slot
                text: root.lightPowerState
                buttonTextColor: root.borderColor
                onClicked: {
                    if (text === qsTr("开")) {
                        text = qsTr("关")
                        hostCtrler.setShutterStatus(root.channelNumber, true)
                    } else {
                        text = qsTr("开")
                        hostCtrler.setShutterStatus(root.channelNumber, false)
                    }
                }
            }
        }

        PanelRow {
            objectName: "dutyRow"
            visible: !root.laserBoard
            height: rows.share * 3
            itemCount: 5

            RowLabel {
                width: parent.slot
                text: qsTr("占空比:")
            }
            RowLabel {
                objectName: "dutyText"
                width: parent.slot
                text: root.dutyPercent
            }
            PanelSpinBox {
                id: dutySpinbox
                objectName: "dutySpinbox"
                width: parent.slot * 2
                from: 0
                to: 100
                value: 10
                textBorderColor: root.borderColor
                onValueChanged: {
                    hostCtrler.setChannelDuty(root.channelNumber, value)
                    dutySlider.value = value
                }
            }
            PanelSlider {
                id: dutySlider
                objectName: "dutySlider"
                width: parent.slot * 5
                value: 50
                sliderCompleteColor: root.borderColor
                onPressedChanged: {
                    if (!pressed)
                        hostCtrler.setChannelDuty(root.channelNumber, value)
                }
            }
            PanelButton {
                objectName: "dutySwitch"
                width: parent.slot
                text: root.pulseWidthOn ? qsTr("关") : qsTr("开")
                buttonTextColor: root.borderColor
                onClicked: {
                    root.pulseWidthOn = !root.pulseWidthOn
                    hostCtrler.setChannelDutySwitch(root.channelNumber, root.pulseWidthOn,
                                                    dutySlider.value, spinbox.value)
                    console.log(root.pulseWidthOn ? "Time spinBox open:" : "Time spinBox close:",
                                spinbox.value)
                }
            }
        }

        PanelRow {
            objectName: "periodRow"
            visible: !root.laserBoard
            height: rows.share * 3
            itemCount: 7

            RowLabel {
                width: parent.slot * 2
                text: qsTr("时间(1-10000):")
            }
            PanelSpinBox {
                id: spinbox
                objectName: "periodSpinbox"
                width: parent.slot * 2
                from: 1
                to: 10000
                value: 10
                textBorderColor: root.borderColor
                onValueChanged: hostCtrler.setChannelDutyTime(root.channelNumber, value)
            }
            RowLabel {
                width: parent.slot
                text: qsTr("ms")
            }
            RowLabel {
                width: parent.slot
                text: qsTr("On:")
                horizontalAlignment: Text.AlignRight
            }
            RowLabel {
                objectName: "onTimeText"
                width: parent.slot * 1.5
                text: root.onTimeMs.toFixed(1) + qsTr(" ms")
            }
            RowLabel {
                width: parent.slot
                text: qsTr("Off:")
                horizontalAlignment: Text.AlignRight
            }
            RowLabel {
                objectName: "offTimeText"
                width: parent.slot * 1.5
                text: (root.periodMs - root.onTimeMs).toFixed(1) + qsTr(" ms")
            }
        }
    }

    Connections {
        target: hostCtrler
        function onSigUpdatePowerState(channel, State) {
            if (channel === root.channelNumber)
                switchControl.text = State ? qsTr("关") : qsTr("开")
        }
        function onSigUpdateShutterState(channel, State) {
            if (channel === root.channelNumber)
                shutterControl.text = State ? qsTr("关") : qsTr("开")
        }
        function onSigUpdateCurrentValue(i, cValue) {
            if (i === root.channelNumber)
                root.lightSliderCurValue = cValue
        }
    }
}
