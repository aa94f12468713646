// The window in English as the operator gets it: English chosen in the
// language box with the mouse, then the next start, driven against board
// simulators. No visible text may keep a Chinese character or be cut off.
#include "Eventually.h"
#include "FileDialogInput.h"
#include "InterfaceLanguage.h"
#include "MainWindowFixture.h"
#include "SceneItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

namespace {

using testsupport::EventuallyMs;
const int ChannelCount = 4;

bool hasChinese(const QString& text)
{
    static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}"
                                                           "\\x{ff00}-\\x{ffef}]"));
    return chinese.match(text).hasMatch();
}

// A text on one line that needs more width than it was given runs over
// what lies beside it.
bool overflows(QQuickItem* text)
{
    const QVariant wrapMode = text->property("wrapMode");
    const QVariant contentWidth = text->property("contentWidth");
    if (!wrapMode.isValid() || wrapMode.toInt() != 0 || !contentWidth.isValid())
        return false;
    return contentWidth.toReal() > text->width() + 1;
}

// What is wrong with the visible texts under root: one line per text that
// is Chinese or elided.
QStringList faultyTexts(QQuickItem* root)
{
    QStringList faults;
    // Port names are the machine's, in any language and of any length.
    if (!root->isVisible() || root->objectName() == QStringLiteral("serialComboBox"))
        return faults;
    const QVariant text = root->property("text");
    if (text.userType() == QMetaType::QString) {
        if (hasChinese(text.toString()))
            faults << QStringLiteral("Chinese: \"%1\"").arg(text.toString());
        if (root->property("truncated").toBool())
            faults << QStringLiteral("cut off: \"%1\"").arg(text.toString());
        else if (overflows(root))
            faults << QStringLiteral("wider than its place: \"%1\"").arg(text.toString());
    }
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children)
        faults << faultyTexts(child);
    return faults;
}

} // namespace

class EnglishWindowTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void languageBox_remembersEnglishAndSaysItComesAtNextStart();
    void connectedBoard_showsOnlyEnglishAndNothingCutOff_data();
    void connectedBoard_showsOnlyEnglishAndNothingCutOff();
    void sequenceEditor_showsOnlyEnglishAndNothingCutOff();
    void fileDialog_answersInEnglish();

private:
    bool start();
    // Opens combo with the mouse and clicks its entry shown as text.
    bool choose(QQuickItem* combo, const QString& text);
    void verifyShownTexts(const QString& screenshotName);

    boardsim::BoardSimulator* m_ledBoard = nullptr;
    boardsim::BoardSimulator* m_laserBoard = nullptr;
};

void EnglishWindowTest::initTestCase()
{
    QVERIFY(isValid());
    m_ledBoard = &simulators().start(boardsim::BoardKind::Led, ChannelCount);
    m_laserBoard = &simulators().start(boardsim::BoardKind::Laser, ChannelCount);
    QVERIFY(start());
    QCOMPARE(InterfaceLanguage::installed(), InterfaceLanguage::SourceLanguage);
}

void EnglishWindowTest::cleanupTestCase()
{
    close();
}

void EnglishWindowTest::cleanup()
{
    reset();
}

// A start as the program makes it in a locale of neither language: the
// remembered language, then the window.
bool EnglishWindowTest::start()
{
    return open(
        InterfaceLanguage::startLanguage(QString(), InterfaceLanguage::remembered(), QString()));
}

bool EnglishWindowTest::choose(QQuickItem* combo, const QString& text)
{
    click(combo);
    auto* popup = combo->property("popup").value<QObject*>();
    auto* list = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    QQuickItem* entry = nullptr;
    if (!list
        || !QTest::qWaitFor([&] { return (entry = findShownText(list, text)); }, EventuallyMs))
        return false;
    click(entry);
    return QTest::qWaitFor([&] { return combo->property("displayText").toString() == text; },
                           EventuallyMs);
}

// Set LUCIVO_SCREENSHOT_DIR to look at what the operator sees.
void EnglishWindowTest::verifyShownTexts(const QString& screenshotName)
{
    saveScreenshot(screenshotName);
    QVERIFY2(!hasChinese(window()->title()), qPrintable(window()->title()));
    const QStringList faults = faultyTexts(window()->contentItem());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

void EnglishWindowTest::languageBox_remembersEnglishAndSaysItComesAtNextStart()
{
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));
    QVERIFY(choose(item("languageCbx"), QStringLiteral("English")));
    QCOMPARE(InterfaceLanguage::remembered(), QStringLiteral("en"));
    QVERIFY(QTest::qWaitFor(
        [this] {
            return findShownText(window()->contentItem(),
                                 QStringLiteral("The language changes at the next start"));
        },
        EventuallyMs));
    // The window keeps its language until the next start.
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("连接"));

    QVERIFY(start());
    QCOMPARE(item("serialControl")->property("text").toString(), QStringLiteral("Connect"));
    QCOMPARE(item("languageCbx")->property("displayText").toString(), QStringLiteral("English"));
    verifyShownTexts(QStringLiteral("english-disconnected"));
}

void EnglishWindowTest::connectedBoard_showsOnlyEnglishAndNothingCutOff_data()
{
    QTest::addColumn<QString>("boardKind");
    QTest::addColumn<bool>("laser");
    QTest::newRow("LED board") << QStringLiteral("LED board") << false;
    QTest::newRow("laser board") << QStringLiteral("Laser board") << true;
}

void EnglishWindowTest::connectedBoard_showsOnlyEnglishAndNothingCutOff()
{
    QFETCH(QString, boardKind);
    QFETCH(bool, laser);
    QVERIFY(choose(item("lightModeCbx"), boardKind));
    boardsim::BoardSimulator& board = laser ? *m_laserBoard : *m_ledBoard;
    QVERIFY(connectTo(board));
    // The first switch, clicked in English, switches the channel on at the board.
    QQuickItem* firstSwitch = findSceneItem(item("channeItem1"), QStringLiteral("switchControl"));
    QVERIFY(firstSwitch);
    QTRY_COMPARE_WITH_TIMEOUT(firstSwitch->property("text").toString(), QStringLiteral("On"),
                              EventuallyMs);
    click(firstSwitch);
    QVERIFY(QTest::qWaitFor([&] { return board.state().channels.at(0).powered; }, EventuallyMs));
    QTRY_COMPARE_WITH_TIMEOUT(firstSwitch->property("text").toString(), QStringLiteral("Off"),
                              EventuallyMs);
    // One word for intensity, here as in the editor; the period says its range and unit.
    QVERIFY(findShownText(item("channeItem1"), QStringLiteral("Intensity:")));
    if (!laser)
        QVERIFY(findShownText(item("channeItem1"), QStringLiteral("Period (1–10000 ms)")));
    verifyShownTexts(QStringLiteral("english-connected-") + boardKind.toLower().replace(' ', '-'));
}

void EnglishWindowTest::sequenceEditor_showsOnlyEnglishAndNothingCutOff()
{
    QVERIFY(choose(item("lightModeCbx"), QStringLiteral("LED board")));
    QVERIFY(connectTo(*m_ledBoard));
    click(item("settingsButton"));
    QQuickItem* addButton = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            addButton = findSceneItem(window()->contentItem(), QStringLiteral("addButton"));
            return addButton && addButton->isVisible();
        },
        EventuallyMs));
    click(addButton);
    QVERIFY(QTest::qWaitFor(
        [this] { return findShownText(window()->contentItem(), QStringLiteral("Sequence 1")); },
        EventuallyMs));
    // Unfolded, so that the step rows show their labels.
    click(findSceneItem(window()->contentItem(), QStringLiteral("foldArrow")));
    QVERIFY(QTest::qWaitFor(
        [this] {
            return findShownText(window()->contentItem(), QStringLiteral("s, then light for"));
        },
        EventuallyMs));
    QVERIFY(findShownText(window()->contentItem(), QStringLiteral("Intensity:")));
    verifyShownTexts(QStringLiteral("english-editor"));
    click(findSceneItem(window()->contentItem(), QStringLiteral("cancelButton")));
}

// The editor's export dialog: its buttons in English (on Qt 5 Qt's own,
// which no catalogue turns Chinese), and Cancel closes it.
void EnglishWindowTest::fileDialog_answersInEnglish()
{
    click(item("settingsButton"));
    QQuickItem* exportButton = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            exportButton = findSceneItem(window()->contentItem(), QStringLiteral("exportButton"));
            return exportButton && exportButton->isVisible();
        },
        EventuallyMs));
    click(exportButton);
    QQuickWindow* dialog = shownDialogWindow(window());
    QVERIFY(dialog);
    QVERIFY(saveWindowPicture(dialog,
                              QStringLiteral("english-file-dialog-qt%1").arg(QT_VERSION_MAJOR)));
    QVERIFY(dialogItemShowing(dialog, QStringLiteral("Save")));
    QVERIFY(!dialogItemShowing(dialog, QStringLiteral("保存")));
    QQuickItem* cancel = dialogItemShowing(dialog, QStringLiteral("Cancel"));
    QVERIFY(cancel);
    clickCentre(dialog, cancel);
    QTRY_VERIFY_WITH_TIMEOUT(!fileDialogShown(dialog), EventuallyMs);
    click(findSceneItem(window()->contentItem(), QStringLiteral("cancelButton")));
}

QTEST_MAIN(EnglishWindowTest)
#include "EnglishWindowTest.moc"
