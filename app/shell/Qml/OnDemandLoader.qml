import QtQuick 2.12

// Makes its component when it is first asked for, so that a view the first
// frame does not show (a dialog, the editor) costs no start-up time or
// memory; once made it stays, with its state.
Loader {
    active: false

    // The object, made now if it was not yet.
    function made() {
        active = true
        return item
    }
}
