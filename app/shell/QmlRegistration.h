// Makes the control classes creatable from QML, one module per class.
#pragma once

// Runs after the application log has started and before the QML engine exists.
void registerQmlTypes();
