import QtQuick 2.12
import QtQuick.Controls 2.12

// A grey gradient box with a white arrow and a pop-up list below it.
ComboBox {
    id: control

    property color focusColor: "white"
    // A model role whose text marks an entry the operator can't use: the
    // entry is greyed and the text shows as its tooltip.
    property string hintRole: ""

    width: 150

    delegate: ItemDelegate {
        id: entry

        readonly property string hint: control.hintRole && !Array.isArray(control.model)
                                       ? model[control.hintRole] || "" : ""

        // As wide as the popup, which a box may make wider than itself.
        width: ListView.view ? ListView.view.width : control.width
        height: 25
        highlighted: control.highlightedIndex === index
        hoverEnabled: true
        ToolTip.visible: hovered && hint !== ""
        ToolTip.text: hint

        contentItem: Text {
            text: control.textRole
                  ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                  : modelData
            font.family: control.font.family
            font.pixelSize: control.font.pixelSize
            font.italic: entry.hint !== ""
            color: entry.hint !== "" ? "#3A3A3A" : "white"
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            visible: highlighted
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#6A7287" }
                GradientStop { position: 1.0; color: "#454d62" }
            }
        }
    }

    indicator: Canvas {
        id: arrow
        x: control.width - width - control.rightPadding / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 10
        height: 6
        contextType: "2d"

        Connections {
            target: control
            function onPressedChanged() { arrow.requestPaint() }
        }

        onPaint: {
            context.reset()
            context.moveTo(0, 0)
            context.lineTo(width, 0)
            context.lineTo(width / 2, height)
            context.closePath()
            context.fillStyle = "white"
            context.fill()
        }
    }

    contentItem: Text {
        leftPadding: 0
        rightPadding: control.indicator.width + control.spacing
        text: control.displayText
        font: control.font
        color: "black"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 25
        radius: 4
        border.color: "black"
        border.width: control.visualFocus ? 2 : 1
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#8F8F8F" }
            GradientStop { position: 1.0; color: "#696969" }
        }

        // Separates the text from the arrow.
        Rectangle {
            x: arrow.x - control.spacing - width
            width: 2
            height: parent.height
            color: "#1C1C1C"
        }
    }

    FocusMark {
        target: control
        visible: control.visualFocus
        border.color: control.focusColor
    }

    popup: Popup {
        y: control.height - 1
        width: control.width
        implicitHeight: contentItem.implicitHeight + 2 * padding
        padding: 1

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            color: "#9399A8"
            border.color: "black"
            radius: 2
        }
    }

    onCurrentTextChanged: console.log("... the ComboBox currentText changed,the text is: " + currentText)
}
