import QtQuick 2.12
import QtQuick.Window 2.12
import hostControl 1.0
import SequenceRunModel 1.0
import LoggerMode 1.0
import SequenceThread 1.0
import "../Qml"

// The sequence area as the main window holds it, with the same control
// objects under the same ids.
Window {
    visible: true
    width: 1660
    height: 900
    color: "#262626"

    HostControl {
        id: hostCtrler
        objectName: "hostCtrler"
    }

    SequenceRunModel {
        id: sequenceRunModel
        objectName: "sequenceRunModel"
    }

    LoggerMode {
        id: loggerMode
        objectName: "loggerMode"
    }

    SequenceThread {
        id: seqThread
        objectName: "seqThread"
        Component.onCompleted: {
            setDeviceControlPtr(hostCtrler.getInstance())
            setLogModePtr(loggerMode.getInstance())
            setSequenceRunModel(sequenceRunModel.getInstance())
        }
    }

    Rectangle {
        x: 10
        width: parent.width - 20
        height: parent.height / 4 - 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        color: "transparent"
        border.width: 2
        border.color: "#00CED1"
        radius: 5

        SequenceCtrlItem {
            objectName: "sequenceCtrlItem"
        }
    }
}
