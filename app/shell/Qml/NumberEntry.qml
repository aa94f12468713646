import QtQuick 2.14
import QtQuick.Controls 2.12
import "../ZRCustomControl"

// A number box that reads "." and "," alike as the decimal mark, whatever
// the locale. Text that is no number from minimum to maximum with at most
// `decimals` decimals is refused: the value stays, the frame turns red and
// refusalReason names the rule, until an entry is taken or forget() is called.
ZRSpinBox {
    id: entry

    property int decimals: 0
    property real minimum: 0
    property real maximum: 100
    property color frameColor: "white"
    property bool refused: false
    property string refusalReason: ""
    readonly property real scale: Math.pow(10, decimals)
    readonly property real number: value / scale
    readonly property string rangeText: qsTr("%1–%2").arg(minimum).arg(maximum)

    // For the message line: what was typed and the rule it broke.
    signal entryRefused(string typed, string reason)
    signal entryMended()

    // The rule that text breaks; empty for an entry.
    function ruleBrokenBy(text) {
        const trimmed = text.trim()
        const form = /^(-?)(\d+)(?:[.,](\d*))?$/.exec(trimmed)
        if (!form)
            return qsTr("只能输入 %1 的数字").arg(rangeText)
        const fraction = form[3] === undefined ? "" : form[3]
        if (fraction.length > decimals)
            return decimals === 0 ? qsTr("只能输入整数")
                                  : decimals === 1 ? qsTr("最多一位小数")
                                                   : qsTr("最多 %1 位小数").arg(decimals)
        const typed = Number(trimmed.replace(",", "."))
        return typed >= minimum && typed <= maximum ? "" : rangeText
    }

    // Drops a refusal and shows the value again.
    function forget() {
        refused = false
        refusalReason = ""
        contentItem.text = Qt.binding(function() {
            return entry.textFromValue(entry.value, entry.locale)
        })
    }

    from: Math.round(minimum * scale)
    to: Math.round(maximum * scale)
    stepSize: scale
    textBorderColor: refused ? "red" : frameColor
    // Every text may be typed; refusing it is valueFromText's job.
    validator: RegularExpressionValidator {
        regularExpression: /.*/
    }
    textFromValue: function(value) {
        return (value / entry.scale).toFixed(entry.decimals)
    }
    valueFromText: function(text) {
        const reason = entry.ruleBrokenBy(text)
        const wasRefused = entry.refused
        entry.refusalReason = reason
        entry.refused = reason !== ""
        if (entry.refused) {
            entry.entryRefused(text.trim(), reason)
            return entry.value
        }
        if (wasRefused)
            entry.entryMended()
        return Math.round(Number(text.trim().replace(",", ".")) * entry.scale)
    }
    onValueChanged: {
        if (refused) {
            refused = false
            refusalReason = ""
            entryMended()
        }
    }

    ToolTip {
        objectName: "refusalTip"
        visible: entry.refused && (entry.hovered || entry.activeFocus)
        text: entry.refusalReason
    }
}
