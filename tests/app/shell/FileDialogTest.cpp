// The window's file dialogs as the operator meets them in the real main
// window: they open in the folder last used for their kind of file, else
// the documents folder; a path typed into the path field and Enter saves
// the file, a name without suffix gets the kind's; Qt's own texts are in
// the window's language.
#include "Eventually.h"
#include "FileDialogInput.h"
#include "InterfaceLanguage.h"
#include "MainWindowFixture.h"
#include "SceneItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using testsupport::EventuallyMs;

class FileDialogTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstDialog_opensInTheDocumentsFolderWithQtsTextsInChinese();
    void typedPathAndEnter_savesTheFile_data();
    void typedPathAndEnter_savesTheFile();
    void typedNameAndSaveButton_savesTheFile();

private:
    // Opens the dialog of kind "sequences" (the editor's export) or "log".
    QQuickWindow* openDialog(const QString& kind);
    QObject* dialogObject(const QString& kind) const;

    QTemporaryDir m_home;
};

void FileDialogTest::initTestCase()
{
    QVERIFY(isValid() && m_home.isValid());
    // The documents folder is the home's, never the operator's.
    qputenv("HOME", m_home.path().toUtf8());
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
    QVERIFY(open(InterfaceLanguage::SourceLanguage));
    click(item("settingsButton"));
    QVERIFY(openedEditor());
    click(item("addButton"));
}

void FileDialogTest::cleanupTestCase()
{
    close();
}

QObject* FileDialogTest::dialogObject(const QString& kind) const
{
    return window()->findChild<QObject*>(kind == QLatin1String("log") ? "logFileDialog"
                                                                      : "fileDialog");
}

QQuickWindow* FileDialogTest::openDialog(const QString& kind)
{
    click(item(kind == QLatin1String("log") ? "exportLogButton" : "exportButton"));
    return shownDialogWindow(window());
}

void FileDialogTest::firstDialog_opensInTheDocumentsFolderWithQtsTextsInChinese()
{
    QQuickWindow* dialog = openDialog(QStringLiteral("sequences"));
    QVERIFY(dialog);
    QCOMPARE(dialogObject(QStringLiteral("sequences"))->property("folder").toUrl(),
             QUrl::fromLocalFile(m_home.filePath(QStringLiteral("Documents"))));
    // The dialog's accept button, in the window's language (on Qt 5 Qt's
    // own, from the system's Qt translations).
    QVERIFY(
        saveWindowPicture(dialog, QStringLiteral("file-dialog-first-qt%1").arg(QT_VERSION_MAJOR)));
    QVERIFY(dialogItemShowing(dialog, QStringLiteral("保存")));
    QVERIFY(!dialogItemShowing(dialog, QStringLiteral("Save")));
    QQuickItem* cancel = dialogItemShowing(dialog, QStringLiteral("取消"));
    QVERIFY(cancel);
    clickCentre(dialog, cancel);
    QTRY_VERIFY_WITH_TIMEOUT(!fileDialogShown(dialog), EventuallyMs);
}

// The order of the rows counts. A whole path saved into the test's folder makes that folder the
// last one used, which the later row of the same kind with a bare name relies on: "%1/plain" comes
// before "named", and "%1/run-log" before "again".
void FileDialogTest::typedPathAndEnter_savesTheFile_data()
{
    QTest::addColumn<QString>("kind");
    // Typed: relative to the folder shown, or absolute (%1: the test's folder).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("sequences, whole path") << "sequences"
                                           << "%1/whole.json"
                                           << "whole.json";
    QTest::newRow("sequences, path without suffix") << "sequences"
                                                    << "%1/plain"
                                                    << "plain.json";
    QTest::newRow("sequences, name in the last folder") << "sequences"
                                                        << "named"
                                                        << "named.json";
    QTest::newRow("log, path without suffix") << "log"
                                              << "%1/run-log"
                                              << "run-log.txt";
    QTest::newRow("log, name in the last folder") << "log"
                                                  << "again"
                                                  << "again.txt";
    // In a URL "#" starts the fragment and "%" an escape, so this name arrives whole only if the
    // path is encoded properly on its way. It has no "%1", so the test types it as it stands.
    QTest::newRow("log, name with # and %") << "log"
                                            << "run #2 at 50%"
                                            << "run #2 at 50%.txt";
}

void FileDialogTest::typedPathAndEnter_savesTheFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QQuickWindow* dialog = openDialog(kind);
    QVERIFY(dialog);
    if (!typed.contains(QLatin1String("%1")))
        QCOMPARE(dialogObject(kind)->property("folder").toUrl(),
                 QUrl::fromLocalFile(files().path()));
    QVERIFY(saveWindowPicture(
        dialog, QStringLiteral("file-dialog-%1-qt%2").arg(kind).arg(QT_VERSION_MAJOR)));
    QVERIFY(typePathIntoFileDialog(
        dialog, typed.contains(QLatin1String("%1")) ? typed.arg(files().path()) : typed));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(files().filePath(written)), EventuallyMs);
}

void FileDialogTest::typedNameAndSaveButton_savesTheFile()
{
    QQuickWindow* dialog = openDialog(QStringLiteral("sequences"));
    QVERIFY(dialog);
    QVERIFY(typePathIntoFileDialog(dialog, QStringLiteral("by button"), false));
    QQuickItem* save = dialogItemShowing(dialog, QStringLiteral("保存"));
    QVERIFY(save);
    clickCentre(dialog, save);
    QTRY_VERIFY_WITH_TIMEOUT(!fileDialogShown(dialog), EventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(files().filePath(QStringLiteral("by button.json"))),
                             EventuallyMs);
}

QTEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"
