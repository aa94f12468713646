/*
 * Loads the real main document into a window and gives tests the means to find, click and picture
 * what is in it. showMainWindow() comes first; the window it returns is the starting point for the
 * rest. The searches walk the tree of visual children depth first, a parent before its children,
 * and the click goes through the window as a mouse event at scene coordinates.
 */
#include "SceneItems.h"

#include "ControlObjectsInQml.h"
#include "Eventually.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

QQuickWindow* showMainWindow(QQmlApplicationEngine& engine, ControlObjectSet& objects)
{
    // Before the load, since the document's bindings look these names up while it is being
    // created.
    exposeControlObjects(*engine.rootContext(), objects);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    // A document that fails to load leaves no root object; load() itself returns nothing to check.
    if (engine.rootObjects().size() != 1)
        return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window, testsupport::EventuallyMs))
        return nullptr;
    // As the program does: the tests see the run's reports in frames.
    reportRunsOncePerFrameOf(*window, objects);
    return window;
}

QQuickItem* findSceneItem(QQuickItem* root, const QString& objectName)
{
    // A null root comes back as null, the same answer as not found.
    if (!root || root->objectName() == objectName)
        return root;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findSceneItem(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem* findShownText(QQuickItem* root, const QString& text)
{
    // isVisible() already counts the parents, so a hidden item rules out its whole subtree.
    if (!root->isVisible())
        return nullptr;
    // An item without a text property reads as an empty string, so searching for an empty text
    // would match it.
    if (root->property("text").toString() == text)
        return root;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findShownText(child, text))
            return found;
    }
    return nullptr;
}

void clickCentre(QQuickWindow* window, QQuickItem* target)
{
    const QPoint centre =
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
}

QQuickItem* requireSceneItem(QQuickWindow* window, const char* objectName)
{
    QQuickItem* found = findSceneItem(window->contentItem(), QString::fromLatin1(objectName));
    if (!found)
        qFatal("no item %s in the main window", objectName);
    return found;
}

bool saveWindowPicture(QQuickWindow* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("LUCIVO_SCREENSHOT_DIR");
    // No folder asked for counts as success.
    if (folder.isEmpty())
        return true;
    // Whatever was asked last is drawn by then.
    QTest::qWait(300);
    return window->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

int comboIndexOf(QQuickItem* comboBox, const QString& text)
{
    // Stays -1 too if the call to find() cannot be made.
    int index = -1;
    QMetaObject::invokeMethod(comboBox, "find", Q_RETURN_ARG(int, index), Q_ARG(QString, text));
    return index;
}
