#include "SceneItems.h"

#include <QQuickItem>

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
