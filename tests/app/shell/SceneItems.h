// Finding and reading items of a real QML scene from a test.
#pragma once

#include <QString>

class QQuickItem;

// The first item named objectName among root and its visual descendants.
QQuickItem* findSceneItem(QQuickItem* root, const QString& objectName);

// The index of text in a combo box, as its own find() gives it; -1 if absent.
int comboIndexOf(QQuickItem* comboBox, const QString& text);
