// Finding and reading items of a real QML scene from a test.
#pragma once

#include <QString>

class ControlObjectSet;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

// Loads the real main document into engine over objects, as the program's
// start-up does; its one window once it shows, else null.
QQuickWindow* showMainWindow(QQmlApplicationEngine& engine, ControlObjectSet& objects);

// The first item named objectName among root and its visual descendants.
QQuickItem* findSceneItem(QQuickItem* root, const QString& objectName);

// The first of root and its descendants that is shown (it and its parents
// visible) with text as its text, else null.
QQuickItem* findShownText(QQuickItem* root, const QString& text);

// The item named objectName in window; a test that asks for one the window
// lacks is stopped at once, naming it.
QQuickItem* requireSceneItem(QQuickWindow* window, const char* objectName);

// The index of text in a combo box, as its own find() gives it; -1 if absent.
int comboIndexOf(QQuickItem* comboBox, const QString& text);

// A left click on the middle of target.
void clickCentre(QQuickWindow* window, QQuickItem* target);

// Saves what the window shows as name.png in LUCIVO_SCREENSHOT_DIR, when
// that is set, so that what the operator sees can be looked at; false when
// the picture could not be saved.
bool saveWindowPicture(QQuickWindow* window, const QString& name);
