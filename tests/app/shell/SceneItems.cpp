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
    exposeControlObjects(*engine.rootContext(), objects);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().size() != 1)
        return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    return window && QTest::qWaitForWindowExposed(window, testsupport::EventuallyMs) ? window
                                                                                     : nullptr;
}

QQuickItem* findSceneItem(QQuickItem* root, const QString& objectName)
{
    if (!root || root->objectName() == objectName)
        return root;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findSceneItem(child, objectName))
            return found;
    }
    return nullptr;
}

int comboIndexOf(QQuickItem* comboBox, const QString& text)
{
    int index = -1;
    QMetaObject::invokeMethod(comboBox, "find", Q_RETURN_ARG(int, index), Q_ARG(QString, text));
    return index;
}
