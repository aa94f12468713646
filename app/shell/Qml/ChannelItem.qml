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
    // The channel's row of the channel model: what the board last reported.
    property QtObject channelState: null
    readonly property real lightSliderCurValue: channelState ? channelState.intensity : 0

    readonly property bool laserBoard: board === 1
    // What the board last reported: 1 on, 0 off, -1 not known (nothing
    // reported since the board last began to answer).
    readonly property int reportedPower: channelState && channelState.known
                                         ? (channelState.on ? 1 : 0) : -1
    readonly property int reportedShutter: channelState && channelState.shutterKnown
                                           ? (channelState.shutter ? 1 : 0) : -1
    // The board's last reported intensity; the slider's while it is dragged.
    readonly property real shownIntensity: lightSlider.pressed ? lightSlider.value
                                                               : lightSliderCurValue
    property bool pulseWidthOn: false
    readonly property int periodMs: Math.trunc(spinbox.number)
    readonly property int dutyPercent: Math.trunc(dutySlider.value)
    readonly property real onTimeMs: periodMs * dutyPercent / 100

    color: "#000000"
    radius: 5
    border.width: 2
    border.color: borderColor

    // Shrinks its text rather than cut it in a small window.
    component RowLabel: Text {
        height: parent.height
        color: "white"
        font.pixelSize: 18
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    component PanelEntry: NumberEntry {
        height: parent.height
        topPadding: 0
        bottomPadding: 0
        font.pixelSize: 16
        leftBackgroundColor: "#18212B"
        rightBackgroundColor: "#18212B"
        mediumBackgroundColor: "#18212B"
        leftTextColor: "white"
        rightTextColor: "white"
        mediumTextColor: "white"
        frameColor: root.borderColor
    }

    component PanelSlider: ZRSlider {
        height: parent.height
        from: 0
        to: 100
        stepSize: 1
    }

    // Filled in the channel's colour while the board reports the channel on,
    // hollow while off, grey while nothing is known.
    component StateLamp: Rectangle {
        property int state: -1
        readonly property real side: Math.min(parent.height, width) * 0.7
        height: parent.height
        color: "transparent"

        Rectangle {
            objectName: "lampDisc"
            anchors.centerIn: parent
            width: parent.side
            height: parent.side
            radius: width / 2
            border.width: 2
            border.color: parent.state < 0 ? "#666666" : root.borderColor
            color: parent.state < 0 ? "#444444" : (parent.state > 0 ? root.borderColor : "transparent")
        }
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
            itemCount: 6

            RowLabel {
                width: parent.slot
                text: qsTr("光强:")
            }
            RowLabel {
                objectName: "intensityText"
                width: parent.slot
                text: root.shownIntensity.toFixed(1)
            }
            // Shows what the board reports; what the operator enters goes to
            // the board, and comes back from it.
            PanelEntry {
                id: lightValueSpinbox
                objectName: "lightValueSpinbox"
                width: parent.slot * 2
                decimals: 1
                value: Math.round(root.lightSliderCurValue * scale)
                onValueModified: {
                    hostCtrler.setChannelValue(root.channelNumber, number)
                    value = Qt.binding(function() { return Math.round(root.lightSliderCurValue * scale) })
                }
            }
            PanelSlider {
                id: lightSlider
                objectName: "lightSlider"
                width: parent.slot * 4.4
                value: root.lightSliderCurValue
                sliderCompleteColor: root.borderColor
                onPressedChanged: {
                    if (pressed)
                        return
                    hostCtrler.setChannelValue(root.channelNumber, value)
                    value = Qt.binding(function() { return root.lightSliderCurValue })
                }
            }
            PanelButton {
                id: switchControl
                objectName: "switchControl"
                width: parent.slot
                // Offers what the board's state calls for; it changes when the
                // board reports the new state.
                text: root.reportedPower === 0 ? qsTr("开") : qsTr("关")
                buttonTextColor: root.borderColor
                enabled: !root.pulseWidthOn
                onClicked: {
                    console.log("Channel Number:", root.channelNumber)
                    if (root.reportedPower === 0)
                        hostCtrler.setChannelSwitch(root.channelNumber)
                    else
                        hostCtrler.setCloseChannel(root.channelNumber)
                }
            }
            StateLamp {
                objectName: "powerLamp"
                width: parent.slot * 0.6
                state: root.reportedPower
            }
        }

        PanelRow {
            objectName: "shutterRow"
            visible: root.laserBoard
            height: rows.share * 3
            itemCount: 3

            RowLabel {
                width: parent.slot * 2
                text: qsTr("挡板开关 ")
            }
            PanelButton {
                id: shutterControl
                objectName: "shutterControl"
                width: parent.slot
                text: root.reportedShutter === 0 ? qsTr("开") : qsTr("关")
                buttonTextColor: root.borderColor
                onClicked: hostCtrler.setShutterStatus(root.channelNumber, root.reportedShutter === 0)
            }
            StateLamp {
                objectName: "shutterLamp"
                width: parent.slot * 0.6
                state: root.reportedShutter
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
            PanelEntry {
                id: dutySpinbox
                objectName: "dutySpinbox"
                width: parent.slot * 2
                value: 10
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
                                                    dutySlider.value, spinbox.number)
                    console.log(root.pulseWidthOn ? "Time spinBox open:" : "Time spinBox close:",
                                spinbox.number)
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
            PanelEntry {
                id: spinbox
                objectName: "periodSpinbox"
                width: parent.slot * 2
                minimum: 1
                maximum: 10000
                value: 10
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
}
