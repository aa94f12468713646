// Finding and reading items of a real QML scene from a test.
#pragma once

#include <QString>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

// Loads the real main document into engine; its one window once it shows,
// else null.
QQuickWindow* showMainWindow(QQmlApplicationEngine& engine);

// The first item named objectName among root and its visual descendants.
QQuickItem* findSceneItem(QQuickItem* root, const QString& objectName);

// The index of text in a combo box, as its own find() gives it; -1 if absent.
int comboIndexOf(QQuickItem* comboBox, const QString& text);
