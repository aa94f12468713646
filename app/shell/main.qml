import QtQml 2.12
import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.12
import hostControl 1.0
import sequenceControl 1.0
import SequenceRunModel 1.0
import LoggerMode 1.0
import SequenceThread 1.0

ApplicationWindow {
    id: window
    visible: true
    width: 1660
    height: 900
    title: qsTr("LED Control")
    color: "#262626"

    HostControl {
        id: hostCtrler
    }

    SequenceRunModel {
        id: sequenceRunModel
    }

    LoggerMode {
        id: loggerMode
    }

    SequenceThread {
        id: seqThread
    }
}
