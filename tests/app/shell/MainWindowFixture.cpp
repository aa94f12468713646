/*
 * Runs the main window for the tests: open builds control objects, engine and window in that
 * order, close takes them down in reverse, and reset returns an open window and its boards to a
 * common start between cases. The other methods act on the window that open left in m_window, so
 * they need a successful open first. Connecting and disconnecting are judged by the text of the
 * connect button, translated into the installed language, so they work in either language.
 */
#include "MainWindowFixture.h"

#include "ControlObjectSet.h"
#include "Eventually.h"
#include "InterfaceLanguage.h"
#include "ProgramFolders.h"
#include "QmlRegistration.h"
#include "SceneItems.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>

namespace {

QString inWindowLanguage(const char* sourceText)
{
    return InterfaceLanguage::translate(InterfaceLanguage::installed(), "main", sourceText);
}

} // namespace

MainWindowFixture::MainWindowFixture()
{
    ProgramFolders::setProgramNames();
    registerQmlTypes();
}

MainWindowFixture::~MainWindowFixture()
{
    close();
}

bool MainWindowFixture::open(const QString& language)
{
    // Lets a test start again on an open window, for example in another language; the old window
    // is gone before the language changes.
    close();
    if (!language.isEmpty() && !InterfaceLanguage::install(language))
        return false;
    m_objects = std::make_unique<ControlObjectSet>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = showMainWindow(*m_engine, *m_objects);
    if (!m_window)
        return false;
    // Kept for reset, which undoes a case's resizing.
    m_openedSize = m_window->size();
    const std::vector<boardsim::BoardSimulator*> boards = m_simulators.boards();
    // The port box fills by itself after the start, so this waits until each simulator's link is
    // listed. With no simulator started the condition holds at once.
    return testsupport::eventually([&] {
        return std::all_of(
            boards.begin(), boards.end(),
            [this](const boardsim::BoardSimulator* board) { return listsPort(*board); });
    });
}

void MainWindowFixture::close()
{
    if (m_window)
        m_window->close();
    m_window = nullptr;
    m_engine.reset();
    m_objects.reset();
}

void MainWindowFixture::reset()
{
    // The run ends first, because a disconnect is refused while a sequence runs.
    m_objects->sequencer.sequenceStopAndWait();
    m_objects->sequencer.clearSeq();
    if (buttonShows(inWindowLanguage("断开")))
        QVERIFY(disconnectBoard());
    if (!item("allOffOnReleaseBox")->property("checked").toBool())
        click(item("allOffOnReleaseBox"));
    selectBoardKind(0);
    m_window->resize(m_openedSize);
    m_simulators.restoreAll();
}

QQuickItem* MainWindowFixture::item(const char* objectName) const
{
    return requireSceneItem(m_window, objectName);
}

QQuickItem* MainWindowFixture::panel(int channel) const
{
    // Channel 3 gives "channeItem3"; the spelling has to match the object names in the scene. The
    // temporary array lives until item returns.
    return item(QByteArray("channeItem" + QByteArray::number(channel)).constData());
}

QQuickItem* MainWindowFixture::inPanel(int channel, const char* objectName) const
{
    QQuickItem* found = findSceneItem(panel(channel), QString::fromLatin1(objectName));
    // Ends the test program here rather than letting a null item reach a click or property call.
    if (!found)
        qFatal("no item %s in panel %d", objectName, channel);
    return found;
}

void MainWindowFixture::click(QQuickItem* target) const
{
    clickCentre(m_window, target);
}

void MainWindowFixture::typeWithoutCommit(QQuickItem* box, const QString& text) const
{
    auto* field = box->property("contentItem").value<QQuickItem*>();
    click(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), testsupport::EventuallyMs);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    // One key event carries the whole text, so signs, commas and letters reach the field as they
    // are, with no key code to choose for each.
    QTest::sendKeyEvent(QTest::KeyAction::Click, m_window, Qt::Key_unknown, text, Qt::NoModifier);
}

void MainWindowFixture::saveScreenshot(const QString& name) const
{
    QVERIFY(saveWindowPicture(m_window, name));
}

QObject* MainWindowFixture::openedEditor() const
{
    QObject* editor = nullptr;
    const bool opened = testsupport::eventually([&] {
        // Looked up again on each try, since the editor may not exist until its button has been
        // clicked.
        editor = m_window->findChild<QObject*>(QStringLiteral("sequenceEditDlg"));
        return editor && editor->property("opened").toBool();
    });
    return opened ? editor : nullptr;
}

void MainWindowFixture::selectBoardKind(int index) const
{
    // Sets the index directly instead of clicking, so it also works while the box is disabled.
    item("lightModeCbx")->setProperty("currentIndex", index);
}

bool MainWindowFixture::listsPort(const boardsim::BoardSimulator& board) const
{
    return comboIndexOf(item("serialComboBox"), QString::fromStdString(board.linkPath())) >= 0;
}

bool MainWindowFixture::connectTo(const boardsim::BoardSimulator& board) const
{
    if (!testsupport::eventually([&] { return listsPort(board); }))
        return false;
    QQuickItem* portBox = item("serialComboBox");
    portBox->setProperty("currentIndex",
                         comboIndexOf(portBox, QString::fromStdString(board.linkPath())));
    click(item("serialControl"));
    return buttonTurnsTo("断开");
}

bool MainWindowFixture::connectTo(const boardsim::BoardSimulator& board, int boardKind) const
{
    selectBoardKind(boardKind);
    return connectTo(board);
}

bool MainWindowFixture::disconnectBoard() const
{
    click(item("serialControl"));
    return buttonTurnsTo("连接");
}

bool MainWindowFixture::buttonShows(const QString& text) const
{
    return item("serialControl")->property("text").toString() == text;
}

bool MainWindowFixture::buttonTurnsTo(const char* sourceText) const
{
    const QString text = inWindowLanguage(sourceText);
    return testsupport::eventually([&] { return buttonShows(text); });
}
