// The real main window as the program shows it, over control objects of its
// own, against board simulators in private folders: what the window tests
// set up, put back between their cases and take down.
#pragma once

#include "PrivateSimulators.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ControlObjectSet;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

class MainWindowFixture {
public:
    // Sets the program's names and registers its QML types, as the start-up does.
    MainWindowFixture();
    // Closes the window if it is open; the boards stop after it.
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // Whether the private folders could be made.
    bool isValid() const { return m_simulators.isValid() && m_files.isValid(); }
    testsupport::PrivateSimulators& simulators() { return m_simulators; }
    // A private folder for the files a test writes, imports or saves.
    const QTemporaryDir& files() const { return m_files; }

    // A start as the program makes it: language installed when one is given,
    // new control objects, then the real window; true once it shows and its
    // port box lists every board started here.
    bool open(const QString& language = QString());
    // As the program ends: the window closes, then the scene, then the objects.
    void close();
    // Puts the open window back as the next case expects it: no run and no
    // sequences, no board connected, the all-off setting on, the LED kind
    // chosen, the size it opened with, and every board as it was started.
    void reset();

    QQuickWindow* window() const { return m_window; }
    ControlObjectSet& objects() const { return *m_objects; }
    // The named item of the window; a test that asks for one the window
    // lacks is stopped at once, naming it.
    QQuickItem* item(const char* objectName) const;
    // The panel of channel (1 to 8), and the named item in it (else stopped alike).
    QQuickItem* panel(int channel) const;
    QQuickItem* inPanel(int channel, const char* objectName) const;
    // A left click on the middle of target.
    void click(QQuickItem* target) const;
    // Clicks into the field of box and replaces its text by typing, without
    // a key that commits it.
    void typeWithoutCommit(QQuickItem* box, const QString& text) const;
    // Saves what the window shows as name.png in LUCIVO_SCREENSHOT_DIR, when set.
    void saveScreenshot(const QString& name) const;

    // The window's sequence editor once it is made and open (after a click
    // on its button); null if it is not within EventuallyMs.
    QObject* openedEditor() const;

    void selectBoardKind(int index) const;
    bool listsPort(const boardsim::BoardSimulator& board) const;
    // Chooses the board's port in the port box once it is listed and clicks
    // connect; true once the button offers to disconnect.
    bool connectTo(const boardsim::BoardSimulator& board) const;
    // The same with the board kind of index chosen first.
    bool connectTo(const boardsim::BoardSimulator& board, int boardKind) const;
    // Clicks disconnect; true once the button offers to connect.
    bool disconnectBoard() const;

private:
    bool buttonShows(const QString& text) const;
    // Waits until the connect button shows sourceText in the installed
    // language; false after EventuallyMs.
    bool buttonTurnsTo(const char* sourceText) const;

    testsupport::PrivateSimulators m_simulators;
    QTemporaryDir m_files;
    std::unique_ptr<ControlObjectSet> m_objects;
    // After the objects, so that it goes before them.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
    QSize m_openedSize;
};
