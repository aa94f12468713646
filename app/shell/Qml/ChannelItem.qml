import QtQuick 2.12
import QtQuick.Controls 2.12
import "../ZRCustomControl"

// One light channel: its switch and intensity, and by board kind its shutter
// (laser board) or its pulse-width modulation (LED board).
Rectangle {
    id: root

    property var borderColor: ""
    property int channelNumber: 1
    property bool buttonEnable: false
    // The channel's row of the channel model: what the board last reported.
    property QtObject channelState: null
    readonly property real lightSliderCurValue: channelState ? channelState.intensity : 0

    // The knob on the board sets the intensity, not this panel.
    property bool knobMode: false

    readonly property bool laserBoard: hostCtrler.boardKind.hasShutter === true
    // What the board last reported: 1 on, 0 off, -1 not known (nothing
    // reported since the board last began to answer).
    readonly property int reportedPower: channelState && channelState.known
                                         ? (channelState.on ? 1 : 0) : -1
    readonly property int reportedShutter: channelState && channelState.shutterKnown
                                           ? (channelState.shutter ? 1 : 0) : -1
    // The pulse-width output as the board took it; it belongs to the
    // connection, whose row forgets it.
    readonly property int reportedPulse: channelState && channelState.pwmKnown
                                         ? (channelState.pwm ? 1 : 0) : -1
    // The board's last reported intensity; the slider's while it is moved.
    readonly property real shownIntensity: lightSlider.moving ? lightSlider.value
                                                              : lightSliderCurValue
    readonly property bool pulseWidthOn: !laserBoard && reportedPulse === 1
    readonly property int periodMs: Math.trunc(spinbox.number)
    // The duty box and the duty slider show this one value.
    property int dutyPercent: 50
    readonly property real onTimeMs: periodMs * dutyPercent / 100
    // A period changed while the pulse-width output is off goes out when it
    // is switched on.
    property bool periodWaiting: false

    // For the window's message line: why an entry was refused, and that it
    // was mended.
    signal entryRefused(string message)
    signal entryMended()

    // A refused entry is no longer pending once the panel was disabled.
    onButtonEnableChanged: {
        for (const entry of [lightValueSpinbox, dutySpinbox, spinbox])
            entry.forget()
    }
    // The output on sends the waiting period; a forgotten one waits no more.
    onReportedPulseChanged: {
        if (reportedPulse !== 0)
            periodWaiting = false
    }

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
        focusColor: root.borderColor
        onEntryRefused: root.entryRefused(
                            qsTr("通道 %1：“%2”未被接受：%3").arg(root.channelNumber).arg(typed).arg(reason))
        onEntryMended: root.entryMended()
    }

    component PanelSlider: ZRSlider {
        height: parent.height
        from: 0
        to: 100
        stepSize: 1
        focusColor: root.borderColor
    }

    // Says why the controls beneath are disabled while the pointer rests on them.
    component DisabledReason: MouseArea {
        property string reason
        anchors.fill: parent
        visible: reason !== ""
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        ToolTip.visible: containsMouse
        ToolTip.text: reason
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
        focusColor: root.borderColor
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
            id: intensityRow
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
            // the board, and comes back from it. In knob mode the knob sets
            // the intensity: the box and slider only show what it set.
            Item {
                width: parent.slot * 6.4 + parent.spacing
                height: parent.height

                Row {
                    anchors.fill: parent
                    spacing: intensityRow.spacing
                    enabled: !root.knobMode
                    opacity: enabled ? 1 : 0.45

                    PanelEntry {
                        id: lightValueSpinbox
                        objectName: "lightValueSpinbox"
                        width: intensityRow.slot * 2
                        decimals: 1
                        value: Math.round(root.lightSliderCurValue * scale)
                        onValueModified: {
                            hostCtrler.setChannelValue(root.channelNumber, number)
                            value = Qt.binding(function() {
                                return Math.round(root.lightSliderCurValue * scale)
                            })
                        }
                    }
                    PanelSlider {
                        id: lightSlider
                        objectName: "lightSlider"
                        width: intensityRow.slot * 4.4
                        value: root.lightSliderCurValue
                        sliderCompleteColor: root.borderColor
                        onSettled: {
                            hostCtrler.setChannelValue(root.channelNumber, value)
                            value = Qt.binding(function() { return root.lightSliderCurValue })
                        }
                    }
                }

                DisabledReason {
                    objectName: "knobReason"
                    reason: root.knobMode ? qsTr("旋钮控制光强：光强由板卡上的旋钮设定") : ""
                }
            }
            // The reason for a locked switch shows beside it: a disabled
            // button hears no pointer.
            Item {
                width: parent.slot
                height: parent.height

                PanelButton {
                    id: switchControl
                    objectName: "switchControl"
                    anchors.fill: parent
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

                DisabledReason {
                    objectName: "switchReason"
                    reason: root.pulseWidthOn ? qsTr("PWM 开启时由 PWM 控制通道；先关闭 PWM") : ""
                }
            }
            StateLamp {
                objectName: "powerLamp"
                width: parent.slot * 0.6
                state: root.reportedPower
            }
        }

        // Made only for a laser board, which alone shows it.
        Loader {
            objectName: "shutterRow"
            active: root.laserBoard
            visible: root.laserBoard
            width: parent.width
            height: rows.share * 3

            sourceComponent: PanelRow {
                itemCount: 3

                RowLabel {
                    width: parent.slot * 2
                    text: qsTr("挡板开关 ")
                }
                PanelButton {
                    objectName: "shutterControl"
                    width: parent.slot
                    text: root.reportedShutter === 0 ? qsTr("开") : qsTr("关")
                    buttonTextColor: root.borderColor
                    onClicked: hostCtrler.setShutterStatus(root.channelNumber,
                                                           root.reportedShutter === 0)
                }
                StateLamp {
                    objectName: "shutterLamp"
                    width: parent.slot * 0.6
                    state: root.reportedShutter
                }
            }
        }

        PanelRow {
            objectName: "dutyRow"
            visible: !root.laserBoard
            height: rows.share * 3
            itemCount: 6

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
                value: root.dutyPercent
                onValueModified: {
                    root.dutyPercent = value
                    hostCtrler.setChannelDuty(root.channelNumber, value)
                }
            }
            PanelSlider {
                id: dutySlider
                objectName: "dutySlider"
                width: parent.slot * 4.4
                value: root.dutyPercent
                sliderCompleteColor: root.borderColor
                onMoved: root.dutyPercent = Math.round(value)
                onSettled: {
                    hostCtrler.setChannelDuty(root.channelNumber, root.dutyPercent)
                    value = Qt.binding(function() { return root.dutyPercent })
                }
            }
            // The text changes when the board has taken the new state.
            PanelButton {
                objectName: "dutySwitch"
                width: parent.slot
                text: root.pulseWidthOn ? qsTr("关") : qsTr("开")
                buttonTextColor: root.borderColor
                onClicked: {
                    const on = !root.pulseWidthOn
                    hostCtrler.setChannelDutySwitch(root.channelNumber, on, root.dutyPercent,
                                                    root.periodMs)
                    console.log(on ? "Time spinBox open:" : "Time spinBox close:", root.periodMs)
                }
            }
            StateLamp {
                objectName: "pulseLamp"
                width: parent.slot * 0.6
                state: root.reportedPulse
            }
        }

        PanelRow {
            id: periodRow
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
                minimum: hostCtrler.pulseWidthLimits.minPeriodMs
                maximum: hostCtrler.pulseWidthLimits.maxPeriodMs
                value: 10
                // The board takes a period with its pulse-width output on;
                // while off, the period waits for the switch-on, which sends it.
                onValueModified: {
                    if (root.pulseWidthOn)
                        hostCtrler.setChannelDutyTime(root.channelNumber, value)
                    else
                        root.periodWaiting = true
                }
            }
            RowLabel {
                width: parent.slot
                text: qsTr("ms")
            }
            Item {
                width: parent.slot * 5 + parent.spacing * 3
                height: parent.height

                // Greyed above the note while the period waits.
                Row {
                    width: parent.width
                    height: root.periodWaiting ? parent.height * 0.6 : parent.height
                    spacing: periodRow.spacing
                    opacity: root.periodWaiting ? 0.35 : 1

                    RowLabel {
                        width: periodRow.slot
                        text: qsTr("On:")
                        horizontalAlignment: Text.AlignRight
                    }
                    RowLabel {
                        objectName: "onTimeText"
                        width: periodRow.slot * 1.5
                        text: root.onTimeMs.toFixed(1) + qsTr(" ms")
                    }
                    RowLabel {
                        width: periodRow.slot
                        text: qsTr("Off:")
                        horizontalAlignment: Text.AlignRight
                    }
                    RowLabel {
                        objectName: "offTimeText"
                        width: periodRow.slot * 1.5
                        text: (root.periodMs - root.onTimeMs).toFixed(1) + qsTr(" ms")
                    }
                }

                RowLabel {
                    objectName: "periodWaitingText"
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.height * 0.4
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    visible: root.periodWaiting
                    color: "#FFD27F"
                    text: qsTr("开启 PWM 时生效")
                }
            }
        }
    }
}
