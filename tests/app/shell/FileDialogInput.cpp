/*
 * Drives a file dialog with synthetic mouse and key events, whether it is a window of its own (Qt
 * 5) or a popup inside the main window (Qt 6). shownDialogWindow waits for the dialog and returns
 * the window that takes its events, on Qt 6 the main window itself; the other functions expect
 * that pointer. On Qt 6 the path field also marks a shown dialog, since the popup is found by
 * climbing from it. No state is kept between calls: each one looks the items up again.
 */
#include "FileDialogInput.h"

#include "Eventually.h"
#include "SceneItems.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// On Qt 5 the file dialog is a window of its own with one path field.
bool isEditableText(QQuickItem* item)
{
    return item->inherits("QQuickTextInput") && item->isVisible()
        && !item->property("readOnly").toBool();
}

QQuickItem* editableTextIn(QQuickItem* item)
{
    if (isEditableText(item))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = editableTextIn(child))
            return found;
    }
    return nullptr;
}
#endif

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// On Qt 6 the file dialog is a popup in the window itself, holding the
// path field.
QQuickItem* shownItemNamed(QQuickItem* item, const char* objectName)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == QLatin1String(objectName))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = shownItemNamed(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem* pathFieldOf(QQuickWindow* window)
{
    return shownItemNamed(window->contentItem(), "filePathField");
}

QQuickItem* shownDialogPopup(QQuickWindow* window)
{
    // Climbs from the path field to the popup around it. Without a shown path field the loop
    // doesn't start and the result is null.
    for (QQuickItem* item = pathFieldOf(window); item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
    }
    return nullptr;
}
#endif

QQuickItem* dialogRoot(QQuickWindow* dialogWindow)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return shownDialogPopup(dialogWindow);
#else
    return dialogWindow->contentItem();
#endif
}

} // namespace

bool fileDialogShown(QQuickWindow* dialogWindow)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return shownDialogPopup(dialogWindow) != nullptr;
#else
    return dialogWindow->isVisible();
#endif
}

QQuickWindow* shownDialogWindow(QQuickWindow* mainWindow)
{
    QQuickWindow* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
            if (shownDialogPopup(mainWindow))
                dialog = mainWindow;
#else
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                // Exposed, not just created, so that the dialog can take clicks. A window that is
                // no QQuickWindow casts to null and the wait goes on.
                if (window != mainWindow && window->isExposed())
                    dialog = qobject_cast<QQuickWindow*>(window);
            }
#endif
            return dialog != nullptr;
        },
        testsupport::EventuallyMs);
    return shown ? dialog : nullptr;
}

bool typePathIntoFileDialog(QQuickWindow* dialogWindow, const QString& path, bool pressEnter)
{
    QQuickItem* field = nullptr;
    if (!QTest::qWaitFor(
            [&] {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
                field = pathFieldOf(dialogWindow);
#else
                field = editableTextIn(dialogWindow->contentItem());
#endif
                return field != nullptr;
            },
            testsupport::EventuallyMs))
        return false;
    const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
    QTest::mouseClick(dialogWindow, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // Keys go to the item with focus, so typing has to wait until the click has given it to the
    // field.
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, testsupport::EventuallyMs))
        return false;
    // Selects the text already in the field, so that the first typed character replaces it.
    QTest::keyClick(dialogWindow, Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : path)
        QTest::keyClick(dialogWindow, character.toLatin1());
    // Compared before Enter: a lost or altered character fails here instead of naming a wrong
    // file.
    if (field->property("text").toString() != path)
        return false;
    if (!pressEnter)
        return true;
    QTest::keyClick(dialogWindow, Qt::Key_Return);
    // Waits for the dialog to go, not for a file; callers check what was written.
    return QTest::qWaitFor([dialogWindow] { return !fileDialogShown(dialogWindow); },
                           testsupport::EventuallyMs);
}

QQuickItem* dialogItemShowing(QQuickWindow* dialogWindow, const QString& text)
{
    QQuickItem* root = dialogRoot(dialogWindow);
    return root ? findShownText(root, text) : nullptr;
}
