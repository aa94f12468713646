#include "FileDialogInput.h"

#include "Eventually.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

QQuickItem* editableTextIn(QQuickItem* item)
{
    if (item->inherits("QQuickTextInput") && item->isVisible()
        && !item->property("readOnly").toBool())
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = editableTextIn(child))
            return found;
    }
    return nullptr;
}

QQuickItem* showingText(QQuickItem* item, const QString& text)
{
    if (!item->isVisible())
        return nullptr;
    if (item->property("text").toString() == text)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = showingText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickWindow* shownDialogWindow(QQuickWindow* mainWindow)
{
    QQuickWindow* dialog = nullptr;
    QTest::qWaitFor(
        [&] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (window != mainWindow && window->isExposed())
                    dialog = qobject_cast<QQuickWindow*>(window);
            }
            return dialog != nullptr;
        },
        testsupport::EventuallyMs);
    return dialog;
}

bool typePathIntoFileDialog(QQuickWindow* dialogWindow, const QString& path)
{
    QQuickItem* field = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (field = editableTextIn(dialogWindow->contentItem())) != nullptr; },
            testsupport::EventuallyMs))
        return false;
    const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
    QTest::mouseClick(dialogWindow, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, testsupport::EventuallyMs))
        return false;
    QTest::keyClick(dialogWindow, Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : path)
        QTest::keyClick(dialogWindow, character.toLatin1());
    if (field->property("text").toString() != path)
        return false;
    QTest::keyClick(dialogWindow, Qt::Key_Return);
    return QTest::qWaitFor([dialogWindow] { return !dialogWindow->isVisible(); },
                           testsupport::EventuallyMs);
}

QQuickItem* dialogItemShowing(QQuickWindow* dialogWindow, const QString& text)
{
    return showingText(dialogWindow->contentItem(), text);
}
