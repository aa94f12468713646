import QtQuick 2.12

// Makes a document when it is first asked for, so that a view the first
// frame does not show (a dialog, the editor) costs no start-up time or
// memory: named by its URL, not even its types are loaded before. Once
// made it stays, with its state.
Loader {
    // The document to make, and the properties it is made with.
    property url document
    property var initialProperties: ({})

    // The object, made now if it was not yet.
    function made() {
        if (!item)
            setSource(document, initialProperties)
        return item
    }
}
