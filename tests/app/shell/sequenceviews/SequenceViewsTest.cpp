// The sequence area and the sequence editor in a real window, on the real
// sequencer, run-line model and log model; runs go to the board simulator.
#include "Eventually.h"
#include "FileDialogInput.h"
#include "FileFaults.h"
#include "PrivateSimulators.h"
#include "PropertyTrail.h"
#include "QmlRegistration.h"
#include "QueuedSignalCounter.h"
#include "SceneItems.h"
#include "SequenceSession.h"

#include "ControlObjectSet.h"
#include "ControlObjectsInQml.h"
#include "RunLogView.h"
#include "RunPlan.h"
#include "TimelineSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Upper bound for one wait, not a delay: the QTRY checks poll and go on as soon as their condition
// holds, so a larger value slows down just the failing tests. A few long runs wait for a multiple
// of it, such as 3 or 4 times.
constexpr int eventuallyMs = testsupport::EventuallyMs;

// Builds one step in the file format, with eight keys and whole seconds for both times. The key
// set matters: one test exports an imported file and compares the two documents as equal, so a key
// missing here that the export writes would break that comparison.
QJsonObject stepObject(int channel, bool bUse, double value, int runTime, int waitTime,
                       const QString& seqName)
{
    return QJsonObject{{"bUse", bUse},       {"bFinished", false}, {"bStarted", false},
                       {"channel", channel}, {"runTime", runTime}, {"waitTime", waitTime},
                       {"value", value},     {"seqName", seqName}};
}

// Every item named objectName among root and its visual descendants, in
// the order the scene holds them.
QList<QQuickItem*> findSceneItems(QQuickItem* root, const QString& objectName)
{
    // Collects depth first, the root before its children, so matches from a list's delegate come
    // out in step order as long as the rows are siblings in that order. The check of the step
    // marks compares them by position and relies on this.
    QList<QQuickItem*> found;
    if (root->objectName() == objectName)
        found.append(root);
    for (QQuickItem* child : root->childItems())
        found.append(findSceneItems(child, objectName));
    return found;
}

// True only when the file opened and some bytes went in. An empty array still passes, since its
// text has the brackets. The local QFile closes on return, so the content is on disk before a test
// hands the path to the program.
bool writeJson(const QString& path, const QJsonDocument& document)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(document.toJson()) > 0;
}

// An unreadable file and a malformed one both give a null document. Compared with a document that
// holds sequences, either one fails the comparison instead of passing unseen.
QJsonDocument readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

} // namespace

// Drives the sequence area and its editor through mouse and key events sent to a real window, then
// checks three places against each other: the QML items, the sequencer's store and the requests
// the simulated board received. init builds a fresh object set, engine and window for a test, and
// cleanup takes them down. Tests that need the editor call openEditor first, because the dialog
// helpers work on the m_dialog it sets.
class SequenceViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importOfLoneChannels_placesEachStepByItsChannel();
    void largeFile_isReadAndListedWhileTheWindowAnswers();
    void openEditor_leavesStopClickable();
    void runList_marksTheRunningSequenceByName();
    void runLog_showsTheNewestLineUnlessScrolledUp();
    void longLoopingRun_listShowsTheNewestLinesAndTheExportHasEvery();
    void exportLog_writesTheLinesAsUtf8Text();

    void idleArea_showsNoCurrentRunAndAnEmptyProgress();
    void addWithFourChannels_givesSequence1WithFourDefaultSteps();
    void deleteFirstOfTwoAndConfirm_asksOnceAndStoreAndRunListHoldOne();
    void importWithLongerSecondSequence_showsEveryStepAndExportsItUnchanged();
    void sameNameInAFile_becomesOneSequenceWithBothSteps();
    void failedImportOrExport_keepsTheListAndSaysWhy();
    // Qt Test pairs a slot ending in _data with the slot of the same name: the first fills a
    // table, the second runs once for a row of it. init and cleanup run around each row, so rows
    // share no sequences.
    void exportOnFileFault_keepsTheOldFileAndSaysWhy_data();
    void exportOnFileFault_keepsTheOldFileAndSaysWhy();
    void importOfOddFile_saysWhatBecameOfIt_data();
    void importOfOddFile_saysWhatBecameOfIt();
    void timeFields_takeSecondsWithMillisecondsOrAreRefused_data();
    void timeFields_takeSecondsWithMillisecondsOrAreRefused();
    void enterInTheDialog_isSwallowedAndLogged();
    void run_disablesStartUntilItEndsWhileRowAndProgressFollow();
    void progressAndCurrentRow_followTheSignals();
    void clear_emptiesTheLogList();
    void loopCheckBox_drivesLoopRun();
    void fileDialogFilter_selectsJsonFilesInQtsFilterForm();
    void typedIntensity_isStoredAsShownAndTheRunSendsIt_data();
    void typedIntensity_isStoredAsShownAndTheRunSendsIt();
    void importedTenth_showsWithItsDecimalAndTheRunSendsIt();
    void cancel_givesBackStoreRunListAndListAsOpened();
    void importIntoFilledEditor_asksReplaceAppendOrCancel_data();
    void importIntoFilledEditor_asksReplaceAppendOrCancel();
    void importOfFileWithoutSequences_saysSoAndKeepsTheEditor();
    void stepRow_showsWaitBeforeOnTime();
    void clickOnTheEditorsBackground_takesTheTypedEntry();
    void unrunnableFile_isMarkedAndRefusedBeforeAnythingIsSent_data();
    void unrunnableFile_isMarkedAndRefusedBeforeAnythingIsSent();

    void editorTimeline_drawsEachStepFromItsPlannedSwitchOnToItsSwitchOff();
    void editorTimeline_followsAnEditBeforeConfirmAndAClickSelectsTheStep();
    void timeline_zoomsAroundTheMouseAndPansByDragging();
    void timelineExport_writesAPngOfTheViewsSize();
    void runTimeline_followsTheRunsClockAndMarksWhatTheBoardReceived();
    void longStep_drawsNoFramesWhileTheRunWaits();

private:
    // Looks in the main window's content, after a settled frame. The editor's items are reached
    // with dialogItem instead, which starts from the dialog's own content item.
    QQuickItem* item(const QString& objectName);
    QQuickItem* dialogItem(const QString& objectName);
    void settle();
    // Reads the editor's QML state by expression, such as "listModel.count", where no item shows
    // the value directly. A faulty expression gives an invalid variant, which toInt turns into 0,
    // so look for the warning when a count is unexpectedly 0.
    QVariant evalInDialog(const QString& expression) const;
    void click(QQuickItem* target);
    void openEditor(int channelCount);
    // An import into an editor that holds sequences asks first: `answer`
    // names the button that answers.
    // An import is waited for unless waitForImport is false.
    void chooseFile(const QString& buttonName, const QString& path,
                    const QString& answer = QStringLiteral("importReplaceButton"),
                    bool waitForImport = true);
    // Clicks a file button and deals with the replace, append or cancel question if it comes up.
    // Both ways of choosing a file start here, so they agree on when the question is expected.
    void clickAndAnswer(QQuickItem* button, const QString& answer);
    // As the operator does: the button's click opens the file dialog, the
    // path is typed into its path field and Enter accepts it.
    void typeIntoFileDialog(QQuickItem* button, const QString& path,
                            const QString& answer = QStringLiteral("importReplaceButton"));
    // Clicks into a field, replaces its text by typing and presses Return.
    void typeInto(QQuickItem* field, const QString& text);
    // Starts a simulated LED board and connects the host to it. The returned reference belongs to
    // m_simulators and is good until cleanup stops the simulators.
    boardsim::BoardSimulator& connectLedBoard(int channelCount);
    void clickStart();
    // Confirms the editor, starts a run and waits until the board received
    // `request`; then stops the run.
    void confirmAndRunUntil(boardsim::BoardSimulator& board, const std::string& request);
    void unfoldSequence(int index);
    void screenshot(const QString& name);
    // The run log list's last line lies wholly in its view.
    bool lastLogLineShown();
    // Drags the run log list by pixels, down for more than 0, and lets it come to rest.
    void dragLogList(int pixels);
    // Imports the three-sequence timeline file into an open editor.
    void importTimelineFile();
    // The window's pixel where a timeline row shows the time ms.
    QPoint timelinePoint(QQuickItem* timeline, double ms, int row, double heightShare = 0.75);

    // Outlives the single tests, while the boards in it do not: cleanup stops them after each
    // test, and a test that needs a board starts its own.
    testsupport::PrivateSimulators m_simulators;
    // One folder for the whole class, so files stay from test to test. Waits that look for a file
    // to appear, such as those on the exported logs, need a name no earlier test has written.
    QTemporaryDir m_files;
    // Declared before the engine and so destroyed after it, because members go in reverse order.
    // The QML context refers to these objects, and they must outlive the scene that binds to them.
    std::unique_ptr<ControlObjectSet> m_objects;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The pointers from here on own nothing. The window belongs to the engine, the dialog is found
    // inside the window, and the others point into the object set.
    QQuickWindow* m_window = nullptr;
    QObject* m_dialog = nullptr;
    sequenceThread* m_seqThread = nullptr;
    SequenceRunModel* m_runModel = nullptr;
    LoggerMode* m_logModel = nullptr;
    HostControl* m_host = nullptr;
};

void SequenceViewsTest::initTestCase()
{
    // A failure here ends the whole class, since Qt Test runs no test function after a failed
    // initTestCase. The QML types are registered once, before init loads the first scene that
    // needs them.
    QVERIFY(m_simulators.isValid());
    QVERIFY(m_files.isValid());
    registerQmlTypes();
}

void SequenceViewsTest::init()
{
    // Every test starts as the first start: no sequences kept from before.
    QFile::remove(SequenceSession::defaultFilePath());
    // The order matters: the objects exist first, then the engine, then the context gets the
    // objects, and only then the scene loads. Bindings are evaluated during the load and would
    // find undefined names if the objects were exposed later.
    m_objects = std::make_unique<ControlObjectSet>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    exposeControlObjects(*m_engine->rootContext(), *m_objects);
    m_engine->load(QUrl(QStringLiteral("qrc:/tests/SequenceScene.qml")));
    // A scene with a QML error leaves the list of root objects empty, so a broken scene is
    // reported here and not as a missing item later.
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    // The window must be exposed before a test begins, since settle waits for a drawn frame and a
    // window that is not on screen draws none.
    QVERIFY(QTest::qWaitForWindowExposed(m_window, eventuallyMs));
    reportRunsOncePerFrameOf(*m_window, *m_objects);
    // Shortcuts to members of the object set, valid until cleanup resets it. They are set anew for
    // each test, because a new set has new addresses.
    m_seqThread = &m_objects->sequencer;
    m_runModel = &m_objects->runList;
    m_logModel = &m_objects->runLog;
    m_host = &m_objects->host;
    QVERIFY(m_seqThread && m_runModel && m_logModel && m_host);
}

// Stops a run that a test left going, then lets the views finish, and only then destroys things.
// The pointer checks cover a start-up that ended before the thread or the window was there.
void SequenceViewsTest::cleanup()
{
    // As the window's closing does, before the objects go; and views have
    // finished making their delegates.
    if (m_seqThread)
        m_seqThread->sequenceStopAndWait();
    if (m_window)
        settle();
    // The engine goes first, so that no binding or handler is left when the objects it names are
    // destroyed. The simulators stop last, after the host that talks to them is gone.
    m_engine.reset();
    m_objects.reset();
    m_simulators.stopAll();
    m_window = nullptr;
    // The null matters to typeIntoFileDialog, which takes a set dialog as a sign that an import
    // may be running. A pointer kept from the previous test would be read after its window was
    // destroyed.
    m_dialog = nullptr;
    m_seqThread = nullptr;
}

void SequenceViewsTest::idleArea_showsNoCurrentRunAndAnEmptyProgress()
{
    // An index of -1 means that no row is current. It is checked again after two sequences have
    // arrived, because a list view can make its first row current when it fills, and the area
    // would then show a running sequence while nothing runs.
    QCOMPARE(item("runList")->property("currentIndex").toInt(), -1);
    QCOMPARE(item("progressBar")->property("value").toDouble(), 0.0);
    // Without a board sequences can be edited, but not run.
    QVERIFY(item("settingsButton")->isEnabled());
    QVERIFY(!item("startButton")->isEnabled());
    QVERIFY(!item("loopCheckBox")->property("checked").toBool());
    m_seqThread->addChannelSeq(QStringLiteral("序列1"), 1, true, 15.0f, 10, 10);
    m_seqThread->addChannelSeq(QStringLiteral("序列2"), 1, true, 15.0f, 10, 10);
    m_logModel->slotRefreshLog(
        QStringLiteral("2024-01-01 12:00:00.000 : Channel:1 open, current value:15"));
    QTRY_COMPARE_WITH_TIMEOUT(item("runList")->property("count").toInt(), 2, eventuallyMs);
    QCOMPARE(item("runList")->property("currentIndex").toInt(), -1);
    screenshot(QStringLiteral("sequence-area-idle"));
}

// A new sequence gets one step for each channel of the board: with four channels the steps are for
// channels 1 to 4, all in use, at 15 % with 10 s on and 10 s of wait. Other tests build on these
// defaults.
void SequenceViewsTest::addWithFourChannels_givesSequence1WithFourDefaultSteps()
{
    openEditor(4);
    click(dialogItem(QStringLiteral("addButton")));
    QCOMPARE(evalInDialog("listModel.count").toInt(), 1);
    QCOMPARE(evalInDialog("listModel.get(0).seqName").toString(), QStringLiteral("序列1"));
    QCOMPARE(evalInDialog("listModel.get(0).subNode.count").toInt(), 4);
    for (int step = 0; step < 4; ++step) {
        const QString node = QStringLiteral("listModel.get(0).subNode.get(%1).").arg(step);
        QCOMPARE(evalInDialog(node + "subChannel").toInt(), step + 1);
        QCOMPARE(evalInDialog(node + "subUse").toBool(), true);
        QCOMPARE(evalInDialog(node + "subValue").toDouble(), 15.0);
        QCOMPARE(evalInDialog(node + "subRunTime").toInt(), 10);
        QCOMPARE(evalInDialog(node + "subWaitTime").toInt(), 10);
    }
    // The dialog's sequenceCount is one more than the sequences listed: 2 for one sequence here,
    // and 3 for two in the import test.
    QCOMPARE(m_dialog->property("sequenceCount").toInt(), 2);
}

// Builds two sequences and confirms them first, so the delete works on sequences that came out of
// the store. It then answers the question once with no and once with yes, and checks the list, the
// store and the run list after the confirm.
void SequenceViewsTest::deleteFirstOfTwoAndConfirm_asksOnceAndStoreAndRunListHoldOne()
{
    openEditor(2);
    click(dialogItem(QStringLiteral("addButton")));
    click(dialogItem(QStringLiteral("addButton")));
    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    QCOMPARE(m_seqThread->getSequenceCount(), 2);

    openEditor(2);
    // The search returns the first match, which is the first sequence's label. The check of the
    // current index below makes sure that the delete acts on that sequence.
    click(dialogItem(QStringLiteral("nameLabel")));
    QCOMPARE(evalInDialog("seqListView.currentIndex").toInt(), 0);
    click(dialogItem(QStringLiteral("deleteButton")));
    // Asked first, by name; "取消" keeps the sequence.
    auto* question = m_dialog->findChild<QObject*>(QStringLiteral("deleteQuestion"));
    QVERIFY(question);
    QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), eventuallyMs);
    // The question is a popup with a content item of its own, so its buttons are searched from
    // there. dialogItem looks through the editor's content and is not used for them.
    auto* questionContent = question->property("contentItem").value<QQuickItem*>();
    QCOMPARE(findSceneItem(questionContent, QStringLiteral("deleteQuestionText"))
                 ->property("text")
                 .toString(),
             QStringLiteral("删除序列“序列1”？"));
    screenshot(QStringLiteral("sequence-editor-delete-question"));
    click(findSceneItem(questionContent, QStringLiteral("deleteNoButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), eventuallyMs);
    // After a no both sequences must still be listed, which shows that the delete waits for the
    // answer and does not run on the button's click.
    QCOMPARE(evalInDialog("listModel.count").toInt(), 2);
    click(dialogItem(QStringLiteral("deleteButton")));
    QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), eventuallyMs);
    click(findSceneItem(questionContent, QStringLiteral("deleteYesButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), eventuallyMs);
    QCOMPARE(evalInDialog("listModel.count").toInt(), 1);

    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    // The delete reaches the store by the confirm. What is left at index 0 is 序列2 with its two
    // steps, so the later sequence has moved up instead of leaving a gap.
    QCOMPARE(m_seqThread->getSequenceCount(), 1);
    QCOMPARE(m_seqThread->getSeqName(0, 1), QStringLiteral("序列2"));
    QCOMPARE(m_seqThread->getSeqChannelCount(0), 2);
    QTRY_COMPARE_WITH_TIMEOUT(item("runList")->property("count").toInt(), 1, eventuallyMs);
    QCOMPARE(m_runModel->data(m_runModel->index(0), SequenceRunModel::SeqRole).toString(),
             QStringLiteral("序列2"));

    // The next new sequence takes the first name not in use.
    openEditor(2);
    click(dialogItem(QStringLiteral("addButton")));
    QCOMPARE(evalInDialog("listModel.get(1).seqName").toString(), QStringLiteral("序列1"));
}

// Both steps stand first in their arrays, at position 0, but belong to channels 3 and 5. Taking
// the channel from the position would put both on channel 1. The editor is opened for four
// channels, so channel 5 also shows how a step for a channel the board lacks is labelled.
void SequenceViewsTest::importOfLoneChannels_placesEachStepByItsChannel()
{
    const QJsonDocument file(QJsonArray{QJsonArray{stepObject(3, true, 40, 2, 1, "three")},
                                        QJsonArray{stepObject(5, true, 50, 3, 0, "five")}});
    const QString path = m_files.filePath(QStringLiteral("lone.json"));
    QVERIFY(writeJson(path, file));
    openEditor(4);
    chooseFile(QStringLiteral("importButton"), path);
    QCOMPARE(evalInDialog("listModel.get(0).seqName").toString(), QStringLiteral("three"));
    QCOMPARE(evalInDialog("listModel.get(0).subNode.get(0).subChannel").toInt(), 3);
    QCOMPARE(evalInDialog("listModel.get(1).subNode.get(0).subChannel").toInt(), 5);
    // The run list already has both sequences although nothing was confirmed yet: an import goes
    // into the store at once. The cancel test checks that this can be undone.
    QTRY_COMPARE_WITH_TIMEOUT(item("runList")->property("count").toInt(), 2, eventuallyMs);
    unfoldSequence(1);
    QQuickItem* list = dialogItem(QStringLiteral("seqListView"));
    QQuickItem* column = nullptr;
    // A list view makes delegates just for rows in or near its view, and itemAtIndex gives null
    // for others. unfoldSequence has scrolled to row 1 before, so the delegate exists here.
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, column),
                              Q_ARG(int, 1));
    QCOMPARE(findSceneItem(column, QStringLiteral("channelBox"))->property("text").toString(),
             QStringLiteral("5（板卡无此通道）"));
    screenshot(QStringLiteral("sequence-editor-lone-channels"));

    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    QCOMPARE(m_seqThread->getSequenceCount(), 2);
    // The sequencer's getters count sequences from 0 and channels from 1: (0, 3) is channel 3 of
    // the first sequence. The step count of 1 shows that no steps were filled in for channels 1
    // and 2.
    QVERIFY(m_seqThread->getSeqChannelIsUse(0, 3));
    QCOMPARE(m_seqThread->getChannelValue(0, 3), 40.0f);
    QCOMPARE(m_seqThread->getSeqName(0, 3), QStringLiteral("three"));
    QCOMPARE(m_seqThread->getChannelRunTime(1, 5), 3);
    QCOMPARE(m_seqThread->getSeqChannelCount(0), 1);
}

// The run is started on the sequencer and not by the button, so the area's bConnected stays false,
// as openEditor demands. The step lasts 60 s, so the run cannot end by itself before the click on
// stop and pass the test by accident.
void SequenceViewsTest::openEditor_leavesStopClickable()
{
    boardsim::BoardSimulator& board = m_simulators.start(boardsim::BoardKind::Led, 2);
    m_host->setBoardType(0);
    QVERIFY(m_host->usartConnect(QString::fromStdString(board.linkPath())));
    m_seqThread->addChannelSeq(QStringLiteral("long"), 1, true, 20.0f, 60, 0);
    m_seqThread->addSeq();
    QSignalSpy running(m_seqThread, &sequenceThread::sigSetRunningState);
    m_seqThread->sequenceStart();
    QTRY_VERIFY_WITH_TIMEOUT(board.state().channels[0].powered, eventuallyMs);
    openEditor(2);
    // The click goes to the window at the button's place, so anything the open editor laid over it
    // would take the click. The run's end is then the proof that the button got it, and the editor
    // must still be open.
    click(item(QStringLiteral("stopButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!running.isEmpty() && !running.last().first().toBool(), eventuallyMs);
    QVERIFY(m_dialog->property("visible").toBool());
}

void SequenceViewsTest::runList_marksTheRunningSequenceByName()
{
    boardsim::BoardSimulator& board = m_simulators.start(boardsim::BoardKind::Led, 2);
    m_host->setBoardType(0);
    QVERIFY(m_host->usartConnect(QString::fromStdString(board.linkPath())));
    // Two sequences of one name are one row; the third sequence is the second row.
    for (const char* name : {"same", "same", "Blue pulse"}) {
        m_seqThread->addChannelSeq(QString::fromUtf8(name), 1, true, 20.0f, 1, 0);
        m_seqThread->addSeq();
    }
    QObject* area = m_window->findChild<QObject*>(QStringLiteral("sequenceCtrlItem"));
    // Records the values the property takes, and is set up before the start. Polling alone could
    // miss a name that is shown for a moment between two looks.
    const PropertyTrail marked(area, QStringLiteral("runningName"));
    m_seqThread->sequenceStart();
    // Three sequences of 1 s run one after the other, so the name "Blue pulse" comes up only after
    // about 2 s. The wait is three times the usual for that reason.
    QTRY_VERIFY_WITH_TIMEOUT(marked.hasHeld(QStringLiteral("Blue pulse")), 3 * eventuallyMs);
    QVERIFY(marked.hasHeld(QStringLiteral("same")));
}

// Sends a press, ten small moves and a release, since a list starts to scroll when the pointer has
// moved past the drag threshold. It returns when the list has stopped moving, so the caller can
// read a final position.
void SequenceViewsTest::dragLogList(int pixels)
{
    QQuickItem* log = item(QStringLiteral("logList"));
    // The start point leaves room for the drag: a third of the height from the top when dragging
    // down, and about 83 % of it (1 / 1.2) when dragging up.
    const QPoint from =
        log->mapToScene(QPointF(log->width() / 2, log->height() / (pixels > 0 ? 3 : 1.2)))
            .toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    // Multiplying before dividing keeps the steps even: 150 pixels give 15, 30, 45 and so on, and
    // the tenth move lands exactly on the full distance.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_window, from + QPoint(0, step * pixels / 10), 10);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, pixels), 10);
    QTRY_VERIFY_WITH_TIMEOUT(!log->property("moving").toBool(), eventuallyMs);
}

bool SequenceViewsTest::lastLogLineShown()
{
    QQuickItem* log = item(QStringLiteral("logList"));
    QQuickItem* last = nullptr;
    // The last row may have no delegate, when it is far outside the view, and with an empty list
    // the index is -1. In both cases the item stays null and counts as not shown.
    QMetaObject::invokeMethod(log, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                              Q_ARG(int, log->property("count").toInt() - 1));
    if (!last)
        return false;
    // An item's y is in content coordinates, so subtracting contentY gives its place in the view.
    // With a view 200 high, contentY 800 and a last line at 980 that is 20 high, top is 180 and
    // the bottom 200, which just fits. The extra half pixel allows for fractional positions.
    const qreal top = last->y() - log->property("contentY").toReal();
    return top >= 0 && top + last->height() <= log->height() + 0.5;
}

void SequenceViewsTest::runLog_showsTheNewestLineUnlessScrolledUp()
{
    QQuickItem* log = item(QStringLiteral("logList"));
    const auto lastShown = [this] { return lastLogLineShown(); };
    // Fifty lines, meant to be more than the list can show, so the newest one is in view only if
    // the list scrolls by itself. The line number also serves as a two-digit second and as the
    // value, which tells the lines apart.
    for (int line = 1; line <= 50; ++line)
        m_logModel->slotRefreshLog(
            QStringLiteral("2026-12-18 18:51:%1.000 : Channel:1 open, current value:%2")
                .arg(line % 60, 2, 10, QLatin1Char('0'))
                .arg(line));
    QTRY_VERIFY_WITH_TIMEOUT(lastShown(), eventuallyMs);
    screenshot(QStringLiteral("run-log-50-lines"));

    // Dragged up, the list stays where the operator put it.
    dragLogList(150);
    QVERIFY(!log->property("followsEnd").toBool());
    // The position is kept before one more line arrives and compared after a settled frame. If the
    // list still followed its end, the new line would move it.
    const qreal scrolledTo = log->property("contentY").toReal();
    m_logModel->slotRefreshLog(QStringLiteral("one more"));
    settle();
    QCOMPARE(log->property("contentY").toReal(), scrolledTo);
    QVERIFY(!lastShown());
}

// Lets a loop log more than the list may hold, and checks both sides of that limit: the list keeps
// the newest maxLines lines, while the model and the export keep the whole log. At the end it
// checks that the list can be taken out of following its end and put back.
void SequenceViewsTest::longLoopingRun_listShowsTheNewestLinesAndTheExportHasEvery()
{
    // A pass of no time over two channels logs a few hundred lines a second.
    boardsim::BoardSimulator& board = connectLedBoard(2);
    m_seqThread->addChannelSeq(QStringLiteral("fast"), 1, true, 20.0f, 0, 0);
    m_seqThread->addChannelSeq(QStringLiteral("fast"), 2, true, 30.0f, 0, 0);
    m_seqThread->addSeq();
    click(item(QStringLiteral("loopCheckBox")));
    clickStart();
    // The run goes on until the log is 500 lines past the limit, so the list must have dropped old
    // lines by then. The last line must also be in view while new lines keep coming.
    QTRY_VERIFY_WITH_TIMEOUT(m_logModel->rowCount() > RunLogView::maxLines + 500, 4 * eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(lastLogLineShown(), eventuallyMs);
    click(item(QStringLiteral("stopButton")));
    // The click asks for the stop; this call waits until the run has ended. The settle after it
    // runs the event loop once more, so the total read next is final and the comparisons below are
    // against a log that no longer grows.
    m_seqThread->sequenceStopAndWait();
    settle();
    QVERIFY(testsupport::received(board, "@AE01F"));

    // The list holds the newest lines, the newest last and in view.
    const int total = m_logModel->rowCount();
    const auto logLine = [this](int row) {
        return m_logModel->data(m_logModel->index(row), LoggerMode::logRole).toString();
    };
    QQuickItem* log = item(QStringLiteral("logList"));
    QTRY_COMPARE_WITH_TIMEOUT(log->property("count").toInt(), RunLogView::maxLines, eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(lastLogLineShown(), eventuallyMs);
    RunLogView* view = m_logModel->view();
    // The view's first row must be the model's row total - maxLines. If the limit were 1000 and
    // the total 1700, that would be row 700, with rows 0 to 699 no longer listed.
    QCOMPARE(view->data(view->index(0), LoggerMode::logRole).toString(),
             logLine(total - RunLogView::maxLines));
    QQuickItem* last = nullptr;
    QMetaObject::invokeMethod(log, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                              Q_ARG(int, RunLogView::maxLines - 1));
    QVERIFY(last);
    // Tests for containment, so the delegate is free to add text or markup around the line.
    QVERIFY(last->property("text").toString().contains(logLine(total - 1)));
    screenshot(QStringLiteral("run-log-after-a-long-run"));

    // The export holds every line the run logged.
    const QString path = m_files.filePath(QStringLiteral("long-run-log.txt"));
    typeIntoFileDialog(item(QStringLiteral("exportLogButton")), path);
    QFile saved(path);
    QTRY_VERIFY_WITH_TIMEOUT(saved.exists() && saved.size() > 0, eventuallyMs);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList exported = QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n'));
    // Each line is written with a line break after it, so splitting at the breaks gives one empty
    // piece at the end: a log of 3 lines splits into 4 pieces.
    QCOMPARE(exported.size(), total + 1);
    QCOMPARE(exported.first(), logLine(0));
    QCOMPARE(exported.at(total - 1), logLine(total - 1));

    // Dragged up it stays; dragged back to the end it follows the newest line again.
    dragLogList(150);
    QVERIFY(!log->property("followsEnd").toBool());
    // Drags 400 pixels up after 150 down, more than was scrolled, so the list reaches its end
    // again and takes up following.
    dragLogList(-400);
    QTRY_VERIFY_WITH_TIMEOUT(log->property("followsEnd").toBool(), eventuallyMs);
    m_logModel->slotRefreshLog(QStringLiteral("one more"));
    QTRY_VERIFY_WITH_TIMEOUT(lastLogLineShown(), eventuallyMs);
    // The added line brings no extra row: at the limit the oldest line leaves as the newest comes
    // in.
    QCOMPARE(log->property("count").toInt(), RunLogView::maxLines);
}

// The second line has Chinese text, so an export in another encoding would not read back the same.
// The expected text ends with a line break after the last line too.
void SequenceViewsTest::exportLog_writesTheLinesAsUtf8Text()
{
    const QStringList lines{QStringLiteral("2026-12-18 18:51:10.980 : Channel:2 open"),
                            QStringLiteral("序列 Blue pulse 结束")};
    for (const QString& line : lines)
        m_logModel->slotRefreshLog(line);
    const QString path = m_files.filePath(QStringLiteral("run-log.txt"));
    typeIntoFileDialog(item(QStringLiteral("exportLogButton")), path);
    QFile saved(path);
    QTRY_VERIFY_WITH_TIMEOUT(saved.exists(), eventuallyMs);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QCOMPARE(item(QStringLiteral("logFileMessage"))->property("text").toString(), QString());

    // The folder "none" does not exist, so the file cannot be opened. The cause after the colon
    // comes from the system, and therefore only the start of the message is compared.
    const QString unwritable = m_files.filePath(QStringLiteral("none/run-log.txt"));
    typeIntoFileDialog(item(QStringLiteral("exportLogButton")), unwritable);
    QTRY_VERIFY_WITH_TIMEOUT(
        item(QStringLiteral("logFileMessage"))
            ->property("text")
            .toString()
            .startsWith(QStringLiteral("导出失败：无法写入文件 %1：").arg(unwritable)),
        eventuallyMs);
}

// The second sequence has more steps than the first, so a list that took its step count from the
// first would lose two of them. Unused steps with zero times are in the file as well and must
// survive the round trip.
void SequenceViewsTest::importWithLongerSecondSequence_showsEveryStepAndExportsItUnchanged()
{
    const QJsonArray shortSequence{stepObject(1, true, 12.5, 3, 1, "短"),
                                   stepObject(2, false, 0, 0, 0, "短")};
    // 33.3 and 0.1 have no exact binary form. The sequencer hands out intensities as float, and a
    // float 33.3 widened to double is about 33.2999992, so an export that wrote it out plainly
    // would not equal the original.
    const QJsonArray longSequence{
        stepObject(1, true, 100, 1, 0, "长"), stepObject(2, true, 33.3, 2, 1, "长"),
        stepObject(3, false, 0, 0, 0, "长"), stepObject(4, true, 0.1, 40, 7, "长")};
    const QJsonDocument original(QJsonArray{shortSequence, longSequence});
    const QString inPath = m_files.filePath(QStringLiteral("in.json"));
    QVERIFY(writeJson(inPath, original));

    openEditor(8);
    chooseFile(QStringLiteral("importButton"), inPath);
    QCOMPARE(evalInDialog("listModel.count").toInt(), 2);
    QCOMPARE(evalInDialog("listModel.get(0).subNode.count").toInt(), 2);
    QCOMPARE(evalInDialog("listModel.get(1).subNode.count").toInt(), 4);
    QCOMPARE(evalInDialog("listModel.get(1).seqName").toString(), QStringLiteral("长"));
    QCOMPARE(m_dialog->property("sequenceCount").toInt(), 3);
    unfoldSequence(0);
    unfoldSequence(1);
    screenshot(QStringLiteral("sequence-editor-two-sequences"));

    const QString outPath = m_files.filePath(QStringLiteral("out.json"));
    chooseFile(QStringLiteral("exportButton"), outPath);
    // Compares the parsed documents and not the bytes, so indentation and the order of keys are
    // free to differ.
    QCOMPARE(readJson(outPath), original);
}

void SequenceViewsTest::largeFile_isReadAndListedWhileTheWindowAnswers()
{
    // Enough sequences that reading and listing them takes noticeable time. They have different
    // names, since sequences of one name would be joined in the editor and the list's count would
    // fall short of 3000.
    const int count = 3000;
    QJsonArray sequences;
    for (int i = 0; i < count; ++i)
        sequences.append(QJsonArray{stepObject(1, true, 12.5, 2, 1, QStringLiteral("s%1").arg(i)),
                                    stepObject(2, false, 0, 0, 0, QStringLiteral("s%1").arg(i))});
    const QString path = m_files.filePath(QStringLiteral("large.json"));
    QVERIFY(writeJson(path, QJsonDocument(sequences)));
    openEditor(8);
    QQuickItem* message = dialogItem(QStringLiteral("fileMessage"));
    // What the message line says, as often as the window draws.
    QStringList said;
    // Collects the texts the message line shows during the import, dropping repeats that follow
    // each other. It is started before the import, as the texts in between are gone by the time
    // the import has ended.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const QString text = message->property("text").toString();
        if (said.isEmpty() || said.last() != text)
            said << text;
    });
    watch.start(1);

    // Called with waitForImport false, so that it returns while the import is still going. The
    // checks after it need that state: importing is set, the line says the file is being read, and
    // confirm is disabled.
    chooseFile(QStringLiteral("importButton"), path, QStringLiteral("importReplaceButton"), false);
    // Back from the choice before the file was read: the window answers meanwhile.
    QVERIFY(m_dialog->property("importing").toBool());
    QCOMPARE(message->property("text").toString(), QStringLiteral("正在读取文件…"));
    QVERIFY(!dialogItem(QStringLiteral("confirmButton"))->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("importing").toBool(), eventuallyMs);
    watch.stop();
    QCOMPARE(evalInDialog("listModel.count").toInt(), count);
    QCOMPARE(m_seqThread->getSequenceCount(), count);
    QVERIFY(dialogItem(QStringLiteral("confirmButton"))->isEnabled());
    // At least one text seen on the way must have spoken of sequences. On failure the collected
    // texts are printed.
    QVERIFY2(!said.filter(QStringLiteral("个序列")).isEmpty(), qPrintable(said.join(" | ")));
}

// The two arrays carry the same name "a" and the same channel. The editor joins them into one
// entry with two steps, while the store keeps counting them as the two sequences of the file.
void SequenceViewsTest::sameNameInAFile_becomesOneSequenceWithBothSteps()
{
    const QJsonDocument file(QJsonArray{QJsonArray{stepObject(1, true, 20, 1, 1, "a")},
                                        QJsonArray{stepObject(1, false, 30, 2, 2, "a")}});
    const QString path = m_files.filePath(QStringLiteral("same-name.json"));
    QVERIFY(writeJson(path, file));

    openEditor(8);
    chooseFile(QStringLiteral("importButton"), path);
    QCOMPARE(evalInDialog("listModel.count").toInt(), 1);
    QCOMPARE(evalInDialog("listModel.get(0).subNode.count").toInt(), 2);
    QCOMPARE(evalInDialog("listModel.get(0).subNode.get(1).subValue").toDouble(), 30.0);
    QCOMPARE(m_seqThread->getSequenceCount(), 2);
}

// Starts from a confirmed sequence of two steps and a reopened editor, so there is something to
// lose: after the failed import the list, its steps and the store must be as before.
void SequenceViewsTest::failedImportOrExport_keepsTheListAndSaysWhy()
{
    openEditor(2);
    click(dialogItem(QStringLiteral("addButton")));
    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    openEditor(2);
    QQuickItem* message = dialogItem(QStringLiteral("fileMessage"));
    QVERIFY(message);

    const QString broken = m_files.filePath(QStringLiteral("broken.json"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text is 15 characters long and breaks off in the number, which is why the expected
    // message names column 16, one past the last character.
    file.write("[[{\"channel\": 1");
    file.close();
    chooseFile(QStringLiteral("importButton"), broken);
    QCOMPARE(evalInDialog("listModel.count").toInt(), 1);
    QCOMPARE(evalInDialog("listModel.get(0).subNode.count").toInt(), 2);
    QCOMPARE(m_seqThread->getSequenceCount(), 1);
    QCOMPARE(message->property("text").toString(),
             QStringLiteral("导入失败：%1 不是序列文件（第 1 行第 16 列：文本在数字中途结束）")
                 .arg(broken));
    QVERIFY(message->isVisible());
    screenshot(QStringLiteral("sequence-editor-import-failed"));

    const QString unwritable = m_files.filePath(QStringLiteral("none/out.json"));
    chooseFile(QStringLiteral("exportButton"), unwritable);
    QVERIFY(message->property("text").toString().startsWith(
        QStringLiteral("导出失败：无法写入文件 %1：").arg(unwritable)));

    // An export that works must clear the message the failed one left, or the operator would read
    // an old failure as the result of the new export.
    chooseFile(QStringLiteral("exportButton"), m_files.filePath(QStringLiteral("out.json")));
    QCOMPARE(message->property("text").toString(), QString());
}

// Two causes of failure with the system's own wording for them. The full disk is played by a limit
// on the file size, which is why its cause reads "File too large".
void SequenceViewsTest::exportOnFileFault_keepsTheOldFileAndSaysWhy_data()
{
    QTest::addColumn<bool>("fullDisk"); // else a read-only folder
    QTest::addColumn<QString>("cause");
    QTest::newRow("full disk") << true << QStringLiteral("File too large");
    QTest::newRow("read-only folder") << false << QStringLiteral("Permission denied");
}

void SequenceViewsTest::exportOnFileFault_keepsTheOldFileAndSaysWhy()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, cause);
    // Uses a folder of its own, because the test takes away its write permission and afterwards
    // lists its files to see that nothing else was left there.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("old.json"));
    QVERIFY(
        writeJson(path, QJsonDocument(QJsonArray{QJsonArray{stepObject(1, true, 5, 1, 1, "旧")}})));
    QFile oldFile(path);
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    const QByteArray old = oldFile.readAll();
    oldFile.close();

    openEditor(8);
    click(dialogItem(QStringLiteral("addButton")));
    QQuickItem* message = dialogItem(QStringLiteral("fileMessage"));
    QVERIFY(message);
    {
        // Both faults live in this block and end with it, so the limit or the permission is back
        // to normal before the old file is read again. They are optionals because a row sets up
        // just one of them.
        std::optional<testsupport::FileSizeLimit> full;
        std::optional<testsupport::ReadOnlyFolder> readOnly;
        if (fullDisk) {
            // The limit is the old file's size. The old file has one step and the editor's new
            // sequence has eight, so the export needs more room than that and fails while writing,
            // not on opening.
            full.emplace(rlim_t(old.size()));
        } else {
            // Some accounts, root above all, may write regardless of the permission bits. The
            // fault cannot be produced then, so the test is skipped instead of failing.
            readOnly.emplace(folder.path().toStdString());
            if (!readOnly->isReadOnly())
                QSKIP("this process can write to a folder without write permission");
        }
        typeIntoFileDialog(dialogItem(QStringLiteral("exportButton")), path);
    }
    QCOMPARE(message->property("text").toString(),
             QStringLiteral("导出失败：无法写入文件 %1：").arg(path) + cause);
    QVERIFY(message->isVisible());
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    // The old content must be there byte for byte, and the old file must be the only one in the
    // folder, so an export that writes to a temporary file first must also remove it on failure.
    QCOMPARE(oldFile.readAll(), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.json"});
    screenshot(QStringLiteral("sequence-editor-export-failed"));
}

// A file that is no list of sequences is refused and leaves the one sequence made before it. A
// file with odd or missing values is taken, with those values replaced and the message naming
// them.
void SequenceViewsTest::importOfOddFile_saysWhatBecameOfIt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("sequencesAfter");
    QTest::addColumn<QString>("shownMessage"); // %1: the file
    QTest::newRow("numbers") << QByteArray("[1,2,3]") << 1
                             << QStringLiteral("导入失败：%1 不是序列文件（第 1 个序列不是数组）");
    QTest::newRow("nested arrays")
        << QByteArray("[[[[]]]]") << 1
        << QStringLiteral("导入失败：%1 不是序列文件（第 1 个序列的第 1 步不是步骤对象）");
    // The total of 7 is made up of three unusable values in the first sequence (bUse, runTime,
    // value) and four keys missing in the second (bUse, runTime, waitTime, value). The message
    // spells out the first three and gives the total. Missing bFinished and bStarted are not
    // counted.
    QTest::newRow("mistyped values")
        << QByteArray(R"([[{"bUse": "yes", "bFinished": false, "bStarted": false, "channel": 1,
            "runTime": 2.5, "waitTime": 1, "value": "full", "seqName": "错"}],
            [{"channel": 1, "seqName": "第二"}]])")
        << 2
        << QStringLiteral(
               "序列“错”第 1 步：bUse 的值不可用，按不使用处理；runTime 的值不可用，按 0 "
               "秒处理；intensity 的值不可用，按 0 处理（共 7 处）");
    // The fields shared by the three steps of the next row. The intensity is left out here and
    // added for the first two steps, so the message must point to step 3 and to nothing else.
    const QByteArray whole = R"("bUse": true, "channel": 1, "runTime": 1, "waitTime": 0)";
    QTest::newRow("missing intensity")
        << QByteArray("[[{" + whole + R"(, "value": 10, "seqName": "A"}, {)" + whole
                      + R"(, "value": 20, "seqName": "A"}, {)" + whole + R"(, "seqName": "A"}]])")
        << 1 << QStringLiteral("序列“A”第 3 步：缺少 intensity，按 0 处理");
    QTest::newRow("missing bUse") << QByteArray(
        R"([[{"channel": 1, "runTime": 1, "waitTime": 0, "value": 10,
            "seqName": "B"}]])") << 1
                                  << QStringLiteral("序列“B”第 1 步：缺少 bUse，按不使用处理");
}

void SequenceViewsTest::importOfOddFile_saysWhatBecameOfIt()
{
    QFETCH(QByteArray, content);
    QFETCH(int, sequencesAfter);
    QFETCH(QString, shownMessage);
    const QString path = m_files.filePath(QStringLiteral("odd.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Confirms a sequence and reopens the editor, so that a refused file has something to leave
    // untouched. An accepted file replaces that sequence, as replacing is the default answer to
    // the question.
    openEditor(2);
    click(dialogItem(QStringLiteral("addButton")));
    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    openEditor(2);
    typeIntoFileDialog(dialogItem(QStringLiteral("importButton")), path);
    QCOMPARE(evalInDialog("listModel.count").toInt(), sequencesAfter);
    QCOMPARE(m_seqThread->getSequenceCount(), sequencesAfter);
    QQuickItem* message = dialogItem(QStringLiteral("fileMessage"));
    QVERIFY(message);
    // The placeholder is replaced by hand because some messages do not contain it; arg would warn
    // about a missing place marker there.
    QCOMPARE(message->property("text").toString(),
             QString(shownMessage).replace(QStringLiteral("%1"), path));
    QVERIFY(message->isVisible());
    screenshot(QStringLiteral("sequence-editor-import-") + QTest::currentDataTag());
    // The checks from here on are about the one row whose three steps all use channel 1. The
    // store's value for that channel is the first step's 10, not the 20 or the 0 of the steps
    // after it.
    if (QTest::currentDataTag() != QByteArray("missing intensity"))
        return;
    QCOMPARE(m_seqThread->getChannelValue(0, 1), 10.0f);
    QCOMPARE(evalInDialog("listModel.get(0).subNode.get(2).subValue").toDouble(), 0.0);
    unfoldSequence(0);
    QQuickItem* column = nullptr;
    QMetaObject::invokeMethod(dialogItem(QStringLiteral("seqListView")), "itemAtIndex",
                              Q_RETURN_ARG(QQuickItem*, column), Q_ARG(int, 0));
    QList<QQuickItem*> boxes;
    // Goes through the delegate's direct children and keeps those that hold an intensity box, so
    // headings and other rows are passed over. The third box must show the replaced value as
    // "0.0".
    for (QQuickItem* row : column->childItems())
        if (QQuickItem* box = findSceneItem(row, QStringLiteral("stepIntensity")))
            boxes << box;
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(
        boxes.last()->property("contentItem").value<QQuickItem*>()->property("text").toString(),
        QStringLiteral("0.0"));
}

// An on-time must be above 0 and at most 86400 s, a wait may also be 0. A comma counts as a
// decimal point, and milliseconds are the finest step: 0.0005 s is half of one and is refused, as
// is 86400.001, one millisecond over the limit.
void SequenceViewsTest::timeFields_takeSecondsWithMillisecondsOrAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // -1: refused, the step keeps its 10 s.
    QTest::addColumn<qint64>("storedMs");
    QTest::newRow("on-time 0.25") << "runTimeField"
                                  << "0.25" << qint64(250);
    QTest::newRow("on-time 1,5") << "runTimeField"
                                 << "1,5" << qint64(1500);
    QTest::newRow("on-time 86400") << "runTimeField"
                                   << "86400" << qint64(86400000);
    QTest::newRow("on-time 0") << "runTimeField"
                               << "0" << qint64(-1);
    QTest::newRow("on-time -7") << "runTimeField"
                                << "-7" << qint64(-1);
    QTest::newRow("on-time 12abc") << "runTimeField"
                                   << "12abc" << qint64(-1);
    QTest::newRow("on-time 86400.001") << "runTimeField"
                                       << "86400.001" << qint64(-1);
    QTest::newRow("on-time 99999999999") << "runTimeField"
                                         << "99999999999" << qint64(-1);
    QTest::newRow("on-time 0.0005") << "runTimeField"
                                    << "0.0005" << qint64(-1);
    QTest::newRow("wait 0") << "waitTimeField"
                            << "0" << qint64(0);
    QTest::newRow("wait -1") << "waitTimeField"
                             << "-1" << qint64(-1);
}

void SequenceViewsTest::timeFields_takeSecondsWithMillisecondsOrAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(qint64, storedMs);
    openEditor(1);
    click(dialogItem(QStringLiteral("addButton")));
    unfoldSequence(0);
    QQuickItem* entry = dialogItem(field);
    QVERIFY(entry && entry->isVisible());
    typeInto(entry, typed);
    QVERIFY(m_dialog->property("visible").toBool());
    QQuickItem* confirm = dialogItem(QStringLiteral("confirmButton"));
    // The table marks a refusal by -1, which is no possible time. A refused entry blocks both
    // confirm and export, so a time that was not taken can reach neither the store nor a file.
    const bool refused = storedMs < 0;
    QCOMPARE(entry->property("refused").toBool(), refused);
    QCOMPARE(confirm->isEnabled(), !refused);
    QCOMPARE(dialogItem(QStringLiteral("exportButton"))->isEnabled(), !refused);
    if (refused) {
        // The refused text stays in the field as typed, so the operator can see and mend it
        // instead of finding another value there.
        QCOMPARE(entry->property("text").toString(), typed);
        if (typed == QStringLiteral("12abc"))
            screenshot(QStringLiteral("sequence-editor-refused-time"));
        // Mended, the field is taken again.
        typeInto(entry, QStringLiteral("10"));
        QVERIFY(!entry->property("refused").toBool());
        // The mended field holds 10 s, so the shared check at the end now expects 10000 ms in
        // place of the -1.
        storedMs = 10000;
    }
    click(confirm);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    // Reads back the time the row is about, in milliseconds, from the first sequence's channel 1.
    // The getters in whole seconds could not tell 250 ms from 0.
    const qint64 shownMs = field == QStringLiteral("runTimeField")
        ? m_seqThread->getChannelRunTimeMs(0, 1)
        : m_seqThread->getChannelWaitTimeMs(0, 1);
    QCOMPARE(shownMs, storedMs);
}

void SequenceViewsTest::enterInTheDialog_isSwallowedAndLogged()
{
    openEditor(1);
    // The expected message must be announced before the key press. Qt Test fails the test if it
    // does not come, so this also checks the logging. One announcement covers one message, hence
    // one for each of the two keys.
    QTest::ignoreMessage(QtDebugMsg, "按下 Enter 键，但不会关闭对话框");
    QTest::keyClick(m_window, Qt::Key_Return);
    QTest::ignoreMessage(QtDebugMsg, "按下 Enter 键，但不会关闭对话框");
    QTest::keyClick(m_window, Qt::Key_Enter, Qt::KeypadModifier);
    // Gives a dialog that did react to the key time to close, so that the check below would notice
    // it.
    QTest::qWait(100);
    QVERIFY(m_dialog->property("visible").toBool());
}

void SequenceViewsTest::run_disablesStartUntilItEndsWhileRowAndProgressFollow()
{
    boardsim::BoardSimulator& board = m_simulators.start(boardsim::BoardKind::Led, 8);
    m_host->setBoardType(0);
    QVERIFY(m_host->usartConnect(QString::fromStdString(board.linkPath())));
    // As the main window does on connect.
    m_window->findChild<QObject*>(QStringLiteral("sequenceCtrlItem"))
        ->setProperty("bConnected", true);

    // Two sequences of 1 s without a wait keep the run short, yet long enough for the buttons to
    // be checked while it is going.
    m_seqThread->addChannelSeq(QStringLiteral("first"), 1, true, 20.0f, 1, 0);
    m_seqThread->addSeq();
    m_seqThread->addChannelSeq(QStringLiteral("second"), 2, true, 30.0f, 1, 0);
    m_seqThread->addSeq();
    QQuickItem* start = item(QStringLiteral("startButton"));
    // Both trails begin before the click on start. The row and the progress change while the test
    // waits for other things, and the checks at the end ask for values that are gone by then.
    const PropertyTrail row(item("runList"), QStringLiteral("currentIndex"));
    const PropertyTrail progress(item("progressBar"), QStringLiteral("value"));
    click(start);
    QTRY_VERIFY_WITH_TIMEOUT(!start->isEnabled(), eventuallyMs);
    QVERIFY(item("stopButton")->isEnabled());
    screenshot(QStringLiteral("sequence-area-running"));

    QTRY_COMPARE_WITH_TIMEOUT(item("runList")->property("currentIndex").toInt(), -1, eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), eventuallyMs);
    QCOMPARE(item("progressBar")->property("value").toDouble(), 100.0);
    // Two switches and a closing line per sequence, and the run's end.
    QTRY_COMPARE_WITH_TIMEOUT(item("logList")->property("count").toInt(), 7, eventuallyMs);
    // Each step was shown while it ran, however briefly the test saw it.
    QVERIFY(row.hasHeld(0) && row.hasHeld(1));
    // Halfway through two equal sequences the progress is 1 of 2, that is 50 %.
    QVERIFY(progress.hasHeld(50.0));
}

// Emits the signals directly, without a run, to test the wiring between them and the items alone.
// The values also go down, to 0 and to -1, so an item that only followed rising values would fail.
// Two sequences are added first so that rows 0 and 1 exist.
void SequenceViewsTest::progressAndCurrentRow_followTheSignals()
{
    m_seqThread->addChannelSeq(QStringLiteral("a"), 1, true, 15.0f, 10, 10);
    m_seqThread->addChannelSeq(QStringLiteral("b"), 1, true, 15.0f, 10, 10);
    const QList<int> values{33, 66, 0};
    for (int value : values) {
        emit m_seqThread->sigUpdateProgress(value);
        QCOMPARE(item("progressBar")->property("value").toInt(), value);
    }
    const QList<int> rows{1, 0, -1};
    for (int row : rows) {
        emit m_runModel->sigSetCurrentIndex(row);
        QCOMPARE(item("runList")->property("currentIndex").toInt(), row);
    }
}

void SequenceViewsTest::clear_emptiesTheLogList()
{
    m_logModel->slotRefreshLog(QStringLiteral("one"));
    m_logModel->slotRefreshLog(QStringLiteral("two"));
    QTRY_COMPARE_WITH_TIMEOUT(item("logList")->property("count").toInt(), 2, eventuallyMs);
    click(item(QStringLiteral("clearButton")));
    QTRY_COMPARE_WITH_TIMEOUT(item("logList")->property("count").toInt(), 0, eventuallyMs);
    // The list shows a limited view of the log, so an empty list alone would not prove that the
    // log behind it was emptied.
    QCOMPARE(m_logModel->rowCount(), 0);
}

void SequenceViewsTest::loopCheckBox_drivesLoopRun()
{
    QQuickItem* loop = item(QStringLiteral("loopCheckBox"));
    // The box's effect is observed through the debug message, which has to come with the click or
    // the test fails. Taken back, the box must report false in the same way.
    QTest::ignoreMessage(QtDebugMsg, "LoopRun = true");
    click(loop);
    QVERIFY(loop->property("checked").toBool());
    screenshot(QStringLiteral("sequence-area-looping"));
    QTest::ignoreMessage(QtDebugMsg, "LoopRun = false");
    click(loop);
    QVERIFY(!loop->property("checked").toBool());
}

QQuickItem* SequenceViewsTest::item(const QString& objectName)
{
    // Settling first makes sure that delegates for rows just added exist before the search. When
    // nothing is found the result is null with a warning naming the item, and click then fails on
    // it.
    settle();
    QQuickItem* found = findSceneItem(m_window->contentItem(), objectName);
    if (!found)
        qWarning() << "no item" << objectName;
    return found;
}

QQuickItem* SequenceViewsTest::dialogItem(const QString& objectName)
{
    settle();
    // Needs the dialog set by openEditor. The dialog is held as a plain object and not as an item,
    // so the search starts from the content item it offers as a property.
    auto* content = m_dialog->property("contentItem").value<QQuickItem*>();
    QQuickItem* found = findSceneItem(content, objectName);
    if (!found)
        qWarning() << "no dialog item" << objectName;
    return found;
}

void SequenceViewsTest::settle()
{
    // A frame drawn after the request means that views have made and laid
    // out their delegates.
    testsupport::QueuedSignalCounter frames(m_window, &QQuickWindow::frameSwapped);
    // An idle window draws nothing, so the frame has to be asked for. The counter is connected
    // before that, so the frame cannot slip by uncounted. Tests that count frames depend on the
    // idle window staying quiet.
    m_window->update();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, eventuallyMs);
}

QVariant SequenceViewsTest::evalInDialog(const QString& expression) const
{
    // The dialog's own items carry the context of its document, with its ids.
    auto* content = m_dialog->property("contentItem").value<QObject*>();
    // The context supplies ids such as listModel and seqListView, and the dialog is the scope
    // object, so its own properties can be named without a prefix.
    QQmlExpression evaluation(qmlContext(content), m_dialog, expression);
    const QVariant result = evaluation.evaluate();
    if (evaluation.hasError())
        qWarning() << evaluation.error();
    return result;
}

void SequenceViewsTest::click(QQuickItem* target)
{
    // A failed check returns from this helper alone; the calling test goes on with its next line,
    // although it is already marked as failed. The first message in the output is therefore the
    // one to read.
    QVERIFY(target);
    QVERIFY(target->isVisible() && target->isEnabled());
    // The click is sent to the window at the target's centre and finds its way by position. An
    // item lying on top would receive it, just as for an operator, so a target must be scrolled
    // into view and uncovered.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// The marks hold one entry for a step, empty if it can run. In the second row both steps are wrong
// and both are marked, but the refusal names just the first one found.
void SequenceViewsTest::unrunnableFile_isMarkedAndRefusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QJsonArray>("steps");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("channel 9 on an 8-channel board")
        << QJsonArray{stepObject(1, true, 10, 1, 0, "序列1"),
                      stepObject(9, true, 50, 1, 0, "序列1")}
        << QStringList{"", "板卡无通道 9"} << "未启动：序列“序列1”第 2 步：板卡无通道 9";
    QTest::newRow("intensities 250 and -20")
        << QJsonArray{stepObject(1, true, 250, 1, 0, "序列1"),
                      stepObject(2, true, -20, 1, 0, "序列1")}
        << QStringList{"光强 250 不在 0–100 之内", "光强 -20 不在 0–100 之内"}
        << "未启动：序列“序列1”第 1 步：光强 250 不在 0–100 之内";
}

void SequenceViewsTest::unrunnableFile_isMarkedAndRefusedBeforeAnythingIsSent()
{
    QFETCH(QJsonArray, steps);
    QFETCH(QStringList, marks);
    QFETCH(QString, refusal);
    boardsim::BoardSimulator& board = connectLedBoard(8);
    const QString path = m_files.filePath(QStringLiteral("unrunnable.json"));
    QVERIFY(writeJson(path, QJsonDocument(QJsonArray{steps})));
    openEditor(8);
    chooseFile(QStringLiteral("importButton"), path);
    unfoldSequence(0);
    QQuickItem* list = dialogItem(QStringLiteral("seqListView"));
    QQuickItem* column = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, column),
                              Q_ARG(int, 0));
    QVERIFY(column);
    QStringList shown;
    for (QQuickItem* mark : findSceneItems(column, QStringLiteral("stepProblem")))
        shown.append(mark->property("text").toString());
    QCOMPARE(shown, marks);
    screenshot(QStringLiteral("sequence-editor-unrunnable-steps"));
    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);

    // The spy and the cleared request list are set up right before the start, so what they hold
    // afterwards comes from this attempt and not from connecting the board.
    QSignalSpy messages(m_seqThread, &sequenceThread::sigRunMessage);
    board.clearRequests();
    clickStart();
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, eventuallyMs);
    QCOMPARE(messages.first().first().toString(), refusal);
    const int lines = item("logList")->property("count").toInt();
    QVERIFY(lines > 0);
    QVERIFY(m_logModel->data(m_logModel->index(lines - 1), LoggerMode::logRole)
                .toString()
                .endsWith(refusal));
    QVERIFY(item(QStringLiteral("startButton"))->isEnabled());
    // Polling goes on; no switch and no intensity went out.
    QVERIFY(testsupport::eventuallyReceived(board, "@AR08"));
    // Waiting for a polling request before this shows that the link was in use after the start was
    // refused. rfind with position 0 tests the beginning of a line: @AE is a switch and @AW an
    // intensity.
    for (const std::string& line : board.requests().lines())
        QVERIFY2(line.rfind("@AE", 0) != 0 && line.rfind("@AW", 0) != 0, line.c_str());
}

void SequenceViewsTest::openEditor(int channelCount)
{
    QObject* area = m_window->findChild<QObject*>(QStringLiteral("sequenceCtrlItem"));
    QVERIFY(area);
    // The number of channels has to be set before the click, as the dialog takes it over and a new
    // sequence gets that many steps. The property is spelled chanelCount in the scene too.
    area->setProperty("chanelCount", channelCount);
    // The editor needs no board.
    QVERIFY(!area->property("bConnected").toBool());
    // The area must count as unconnected here. A test that has used clickStart has to set
    // bConnected back to false before it opens the editor again, as the cancel test does.
    click(item(QStringLiteral("settingsButton")));
    // Made when first opened.
    m_dialog = m_window->findChild<QObject*>(QStringLiteral("sequenceEditDlg"));
    QVERIFY(m_dialog);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->property("opened").toBool(), eventuallyMs);
    QCOMPARE(m_dialog->property("chanelCount").toInt(), channelCount);
}

// Steps of one sequence run side by side, sequences one after the other. Sequence 一 takes 0 to
// 1500 ms (channel 3 from 500), 二 lights channel 2 from 1750 to 2250, and 三 lights channel 9 from
// 2250 to 3000 and channel 8 from 2500 to 2750. That gives the 3000 ms awaited at the end.
void SequenceViewsTest::importTimelineFile()
{
    auto step = [](int channel, double value, int waitMs, int runMs, const QString& name) {
        // The whole seconds are cut off by integer division: 500 ms becomes a runTime of 0. The
        // added runTimeMs and waitTimeMs carry the exact times, and the expected length depends on
        // their being used.
        QJsonObject object = stepObject(channel, true, value, runMs / 1000, waitMs / 1000, name);
        object.insert(QStringLiteral("runTimeMs"), runMs);
        object.insert(QStringLiteral("waitTimeMs"), waitMs);
        return object;
    };
    const QJsonDocument file(
        QJsonArray{QJsonArray{step(1, 12.5, 0, 1000, "一"), step(3, 50, 500, 1000, "一")},
                   QJsonArray{step(2, 100, 250, 500, "二")},
                   QJsonArray{step(9, 40, 0, 750, "三"), step(8, 80, 250, 250, "三")}});
    const QString path = m_files.filePath(QStringLiteral("timeline.json"));
    QVERIFY(writeJson(path, file));
    QObject* area = m_window->findChild<QObject*>(QStringLiteral("sequenceCtrlItem"));
    // The eight colours are repeated in lower case in the test that reads pixels, because
    // QColor::name gives lower case. Change both lists together.
    area->setProperty("channelColors",
                      QVariantList{"#9B30FF", "#00BFFF", "#00FF00", "#FF0000", "#FFEBCD", "#00CED1",
                                   "#FFFF00", "#FF00FF"});
    openEditor(8);
    chooseFile(QStringLiteral("importButton"), path);
    QTRY_COMPARE_WITH_TIMEOUT(
        dialogItem(QStringLiteral("timelineView"))->property("lengthMs").toDouble(), 3000.0,
        eventuallyMs);
}

QPoint SequenceViewsTest::timelinePoint(QQuickItem* timeline, double ms, int row,
                                        double heightShare)
{
    // The view's own layout: a label column of 84, a name strip of 18 on
    // top, an axis of 20 below, the rows evenly between.
    const double plotLeft = 84.0;
    // In a view 884 wide and 218 high with 9 rows, showing 0 to 3000 ms, the plot is 800 wide and
    // a row 20 high. Then 1500 ms in row 2 at the default share lies at x = 84 + 1500 * 800 / 3000
    // = 484 and y = 18 + 20 * 2.75 = 73.
    const double plotWidth = timeline->width() - plotLeft;
    const int rows = timeline->property("rowCount").toInt();
    const double rowHeight = (timeline->height() - 38.0) / rows;
    const double startMs = timeline->property("viewStartMs").toDouble();
    const double spanMs = timeline->property("viewSpanMs").toDouble();
    const QPointF local(plotLeft + (ms - startMs) * plotWidth / spanMs,
                        18.0 + rowHeight * (row + heightShare));
    return timeline->mapToScene(local).toPoint();
}

// Takes the expected times from the run's own planner, fed with the sequences in the store, and
// looks them up in a picture of the window. The drawing is thus held against what a run would do
// and not against a second list of numbers.
void SequenceViewsTest::editorTimeline_drawsEachStepFromItsPlannedSwitchOnToItsSwitchOff()
{
    importTimelineFile();
    QQuickItem* timeline = dialogItem(QStringLiteral("timelineView"));
    settle();
    const QImage image = m_window->grabWindow();
    const QStringList colours{"#9b30ff", "#00bfff", "#00ff00", "#ff0000",
                              "#ffebcd", "#00ced1", "#ffff00", "#ff00ff"};
    const PlannedRun run =
        planRun(sequencesFromEditorJson(m_seqThread->getSequencesForEditor().toUtf8()));
    // Five steps with a switch-on and a switch-off each.
    QCOMPARE(run.switches.size(), std::size_t(10));
    screenshot(QStringLiteral("editor-timeline"));
    for (const RunSwitch& planned : run.switches) {
        const int channel = planned.planned.channel;
        // Channels 1 to 8 have rows 0 to 7, and the file's channel 9, which the board lacks, comes
        // after them in row 8.
        const int row = channel <= 8 ? channel - 1 : 8;
        // Just inside the bar on its side of the switch, and just outside it.
        const double insideMs = planned.planned.bOpen ? planned.atMs + 15 : planned.atMs - 15;
        const double outsideMs = planned.planned.bOpen ? planned.atMs - 15 : planned.atMs + 15;
        const QColor inside = image.pixelColor(timelinePoint(timeline, insideMs, row));
        const QColor outside = image.pixelColor(timelinePoint(timeline, outsideMs, row));
        const QString what =
            QStringLiteral("sequence %1 channel %2 %3 at %4 ms: inside %5, outside %6")
                .arg(planned.sequence)
                .arg(channel)
                .arg(planned.planned.bOpen ? "on" : "off")
                .arg(planned.atMs)
                .arg(inside.name(), outside.name());
        if (channel <= 8) {
            QVERIFY2(inside.name() == colours.at(channel - 1), qPrintable(what));
            QVERIFY2(outside.name() != colours.at(channel - 1), qPrintable(what));
        } else {
            // A channel the board lacks: its own row, its bar hatched in red.
            auto hatchPixels = [&](double ms) {
                const QPoint centre = timelinePoint(timeline, ms, row);
                // A hatched bar has gaps, so a single pixel could miss its lines. The search
                // covers 3 by 9 pixels around the point and counts those in the hatch colour: some
                // inside the bar, none outside.
                int count = 0;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -4; dy <= 4; ++dy)
                        count += image.pixelColor(centre + QPoint(dx, dy)).name() == "#ff6060";
                return count;
            };
            QVERIFY2(hatchPixels(insideMs) > 0, qPrintable(what));
            QVERIFY2(hatchPixels(outsideMs) == 0, qPrintable(what));
        }
    }
}

void SequenceViewsTest::editorTimeline_followsAnEditBeforeConfirmAndAClickSelectsTheStep()
{
    importTimelineFile();
    QQuickItem* timeline = dialogItem(QStringLiteral("timelineView"));
    unfoldSequence(1);
    QQuickItem* list = dialogItem(QStringLiteral("seqListView"));
    QQuickItem* column = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, column),
                              Q_ARG(int, 1));
    // Searched within the second sequence's delegate. A search through the whole dialog would
    // return the first sequence's field, as that comes first in the scene.
    QQuickItem* waitField = findSceneItem(column, QStringLiteral("waitTimeField"));
    click(waitField);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    for (const char typed : QByteArray("0.75"))
        QTest::keyClick(m_window, typed);
    // Tab ends the entry without confirming the editor. The plan then runs 1500 + 750 = 2250 ms to
    // the switch-on of channel 2, 2750 to its switch-off, and 750 more for sequence 三, which makes
    // 3500.
    QTest::keyClick(m_window, Qt::Key_Tab);
    // Sequence 二 now waits 750 ms after sequence 一's end at 1500 ms; nothing confirmed.
    QTRY_COMPARE_WITH_TIMEOUT(timeline->property("lengthMs").toDouble(), 3500.0, eventuallyMs);
    // The store still has the file's wait of 250 ms, so the timeline follows the editor's list and
    // not the store while an edit is open.
    QCOMPARE(m_seqThread->getChannelWaitTimeMs(1, 2), qint64(250));

    // A click on channel 3's bar (sequence 一, step 2) selects that step's row.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, timelinePoint(timeline, 1000, 2));
    // The list index counts sequences from 0 and selectedStep counts steps from 0, so 0 and 1 mean
    // the second step of the first sequence.
    QTRY_COMPARE_WITH_TIMEOUT(list->property("currentIndex").toInt(), 0, eventuallyMs);
    QCOMPARE(m_dialog->property("selectedStep").toInt(), 1);
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, column),
                              Q_ARG(int, 0));
    // This sequence was not unfolded by the test, so its visible field shows that the click on the
    // bar also opened it.
    QTRY_VERIFY_WITH_TIMEOUT(findSceneItem(column, QStringLiteral("runTimeField"))->isVisible(),
                             eventuallyMs);
}

void SequenceViewsTest::timeline_zoomsAroundTheMouseAndPansByDragging()
{
    importTimelineFile();
    QQuickItem* timeline = dialogItem(QStringLiteral("timelineView"));
    const double spanBefore = timeline->property("viewSpanMs").toDouble();
    const QPoint at = timelinePoint(timeline, 1000, 0);
    // Qt counts wheel turns in eighths of a degree, and an ordinary notch is 120, so 240 stands
    // for two notches. The event is built by hand and sent to the window at the point whose time
    // must stay in place.
    QWheelEvent wheel(QPointF(at), QPointF(m_window->mapToGlobal(at)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &wheel);
    QTRY_VERIFY_WITH_TIMEOUT(timeline->property("viewSpanMs").toDouble() < spanBefore * 0.7,
                             eventuallyMs);
    // The time under the mouse stays under it.
    QCOMPARE(qRound(double(timelinePoint(timeline, 1000, 0).x())), at.x());

    const double startBefore = timeline->property("viewStartMs").toDouble();
    // The time one pixel stands for after the zoom; 84 is the label column, which is not part of
    // the plot. Dragging 100 pixels to the left must move the start of the view later by 100 times
    // this.
    const double msPerPx = timeline->property("viewSpanMs").toDouble() / (timeline->width() - 84.0);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_window, at + QPoint(-10 * step, 0));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, at + QPoint(-100, 0));
    QCOMPARE(qRound(timeline->property("viewStartMs").toDouble() - startBefore),
             qRound(100 * msPerPx));
    // A drag selects nothing.
    QCOMPARE(m_dialog->property("selectedStep").toInt(), -1);
}

void SequenceViewsTest::timelineExport_writesAPngOfTheViewsSize()
{
    importTimelineFile();
    QQuickItem* timeline = dialogItem(QStringLiteral("timelineView"));
    // Typed without an ending, so the export has to add .png itself; the file is looked for under
    // that name.
    const QString path = m_files.filePath(QStringLiteral("timeline-export"));
    typeIntoFileDialog(dialogItem(QStringLiteral("timelineExportButton")), path);
    const QString written = path + QStringLiteral(".png");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(written), eventuallyMs);
    QImage image;
    QVERIFY(image.load(written, "PNG"));
    // The picture must have the size of the view on screen, in whole pixels. The empty message
    // line below shows that the successful export left no complaint.
    QCOMPARE(image.size(), QSize(int(timeline->width()), int(timeline->height())));
    QCOMPARE(dialogItem(QStringLiteral("timelineMessage"))->property("text").toString(), QString());
}

// Guards against needless redrawing: the run's clock ticks on, but as long as the line stays on
// the same pixel no frame should be drawn.
void SequenceViewsTest::longStep_drawsNoFramesWhileTheRunWaits()
{
    boardsim::BoardSimulator& board = connectLedBoard(8);
    // An hour's step: its now-line crosses a pixel every few seconds.
    m_seqThread->addChannelSeqMs(QStringLiteral("一"), 1, true, 20.0f, 3600 * 1000, 0);
    m_seqThread->addSeq();
    clickStart();
    QVERIFY(testsupport::eventuallyReceived(board, "@AE01T"));
    // Lets the frames caused by the start itself go by before the count begins. Up to two are
    // still allowed below, for a step of the line or a late change.
    settle();
    int frames = 0;
    const QMetaObject::Connection counting =
        connect(m_window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    QTest::qWait(1000);
    // The counting lambda refers to a local variable, so it must be disconnected before the
    // function returns; later frames, such as those in cleanup, would write to a dead variable.
    disconnect(counting);
    // The now-line's timer ticks 30 times a second; nothing on screen moves.
    QVERIFY2(frames <= 2, qPrintable(QStringLiteral("%1 frames drawn").arg(frames)));
    // The channel must still be lit, or the second without frames would prove nothing: a run that
    // had ended would draw none either.
    QVERIFY(board.state().channels.at(0).powered);
    click(item(QStringLiteral("stopButton")));
    QVERIFY(testsupport::eventuallyReceived(board, "@AE01F"));
}

void SequenceViewsTest::runTimeline_followsTheRunsClockAndMarksWhatTheBoardReceived()
{
    boardsim::BoardSimulator& board = connectLedBoard(8);
    // Channel 1 lit 400 ms; then channel 2 after 200 ms for 400 ms; then
    // channel 3, whose switch-on the board refuses, which ends the run.
    m_seqThread->addChannelSeqMs(QStringLiteral("一"), 1, true, 20.0f, 400, 0);
    m_seqThread->addSeq();
    m_seqThread->addChannelSeqMs(QStringLiteral("二"), 2, true, 30.0f, 400, 200);
    m_seqThread->addSeq();
    m_seqThread->addChannelSeqMs(QStringLiteral("三"), 3, true, 40.0f, 400, 0);
    m_seqThread->addSeq();
    board.refuseRequestsStartingWith("@AE03T");
    board.clearRequests();
    // The view is searched inside the run's timeline, because the editor has a view of the same
    // name.
    QQuickItem* timeline =
        findSceneItem(item(QStringLiteral("runTimeline")), QStringLiteral("timelineView"));
    QVERIFY(timeline);
    clickStart();

    // The now-line moves on with the run.
    QTRY_VERIFY_WITH_TIMEOUT(timeline->property("nowMs").toDouble() > 0, eventuallyMs);
    const double early = timeline->property("nowMs").toDouble();
    // Compared with an earlier reading plus 100 ms, so the line must really move; a value set once
    // at the start would not pass.
    QTRY_VERIFY_WITH_TIMEOUT(timeline->property("nowMs").toDouble() > early + 100, eventuallyMs);
    screenshot(QStringLiteral("run-timeline-running"));
    QCOMPARE(timeline->property("lengthMs").toDouble(), 1400.0);

    // Five marks: on and off for channels 1 and 2, and the refused switch-on of channel 3. Since
    // the run ends there, its switch-off is never planned to arrive. A nowMs below 0 then says
    // that no run is going.
    QTRY_COMPARE_WITH_TIMEOUT(timeline->property("markCount").toInt(), 5, eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(timeline->property("nowMs").toDouble() < 0, eventuallyMs);
    settle();
    screenshot(QStringLiteral("run-timeline-failed"));
    const QImage image = m_window->grabWindow();
    const std::vector<std::string> received = board.requests().lines();
    QVariantList marks;
    QMetaObject::invokeMethod(timeline, "marks", Q_RETURN_ARG(QVariantList, marks));
    for (const QVariant& entry : marks) {
        const QVariantMap mark = entry.toMap();
        // Works because the test put sequences 0, 1 and 2 on channels 1, 2 and 3. The request is
        // built from it: sequence 0 switched on gives "@AE01T".
        const int channel = mark.value("sequence").toInt() + 1;
        const bool on = mark.value("on").toBool();
        const std::string request =
            QStringLiteral("@AE0%1%2").arg(channel).arg(on ? 'T' : 'F').toStdString();
        // The refused request counts as received as well: the board got it and turned it down, so
        // a mark is drawn for a request that was really sent.
        QVERIFY2(std::find(received.begin(), received.end(), request) != received.end(),
                 request.c_str());
        const bool failed = channel == 3;
        QCOMPARE(mark.value("failed").toBool(), failed);
        // Drawn in the lateness colour, red where it failed, at its actual time
        // (a line between pixels shows whole on one of them).
        const QPoint at = timelinePoint(timeline, mark.value("atMs").toDouble(), channel - 1, 0.5);
        // Within a shade of it: the mark's edge is blended with what is under it.
        auto drawnNear = [&](const char* expected) {
            // Adds up the differences in red, green and blue and accepts a sum under 48. For
            // #ff3030, a drawn #f02828 differs by 15 + 8 + 8 = 31 and passes. The pixels left and
            // right are tried too.
            const QColor wanted(expected);
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor drawn = image.pixelColor(at + QPoint(dx, 0));
                if (std::abs(drawn.red() - wanted.red()) + std::abs(drawn.green() - wanted.green())
                        + std::abs(drawn.blue() - wanted.blue())
                    < 48)
                    return true;
            }
            return false;
        };
        if (failed) {
            QVERIFY(drawnNear("#ff3030"));
            QVERIFY2(mark.value("reason").toString().contains("@AE03T"),
                     qPrintable(mark.value("reason").toString()));
        } else {
            // How late a switch comes depends on the machine's load, so any of the three lateness
            // colours will do here. Red is required just for the mark that failed.
            QVERIFY(drawnNear("#30e030") || drawnNear("#ffb000") || drawnNear("#ff3030"));
        }
    }
}

void SequenceViewsTest::fileDialogFilter_selectsJsonFilesInQtsFilterForm()
{
    openEditor(1);
    // The dialog is made when the import first asks for it.
    click(dialogItem(QStringLiteral("importButton")));
    QObject* fileDialog = m_dialog->findChild<QObject*>(QStringLiteral("fileDialog"));
    QVERIFY(fileDialog);
    QTRY_VERIFY_WITH_TIMEOUT(fileDialog->property("visible").toBool(), eventuallyMs);
    // The filter can be read from the closed dialog; closing it keeps the open dialog from staying
    // in the way of the test's end.
    QMetaObject::invokeMethod(fileDialog, "close");
    const QStringList filters = fileDialog->property("nameFilters").toStringList();
    QCOMPARE(filters.size(), 1);
    // Qt takes what stands in parentheses after the name as the pattern. The expression demands
    // exactly one such pair, at the end, and captures the pattern for the comparison.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^JSON 文件 \\(([^()]*)\\)$")).match(filters.first());
    QVERIFY2(match.hasMatch(), qPrintable(filters.first()));
    QCOMPARE(match.captured(1), QStringLiteral("*.json"));
}

// The file dialog can't be clicked: it is closed as on acceptance, and the
// handler of its acceptance is called with the chosen file's URL.
void SequenceViewsTest::clickAndAnswer(QQuickItem* button, const QString& answer)
{
    // The order of the two conditions matters. The log's export comes through here with no editor
    // made, and testing the button's name first keeps evalInDialog from being called without a
    // dialog. An empty editor is not asked, as there is nothing to replace.
    const bool asks = button->objectName() == QStringLiteral("importButton")
        && evalInDialog("listModel.count").toInt() > 0;
    click(button);
    if (!asks)
        return;
    auto* question = m_dialog->findChild<QObject*>(QStringLiteral("importQuestion"));
    QVERIFY(question);
    QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), eventuallyMs);
    auto* content = question->property("contentItem").value<QQuickItem*>();
    click(findSceneItem(content, answer));
    // Waits until the question is gone, because the file dialog or the next click comes after it.
    QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), eventuallyMs);
}

void SequenceViewsTest::chooseFile(const QString& buttonName, const QString& path,
                                   const QString& answer, bool waitForImport)
{
    clickAndAnswer(dialogItem(buttonName), answer);
    QObject* fileDialog = m_dialog->findChild<QObject*>(QStringLiteral("fileDialog"));
    QVERIFY(fileDialog);
    QTRY_VERIFY_WITH_TIMEOUT(fileDialog->property("visible").toBool(), eventuallyMs);
    QMetaObject::invokeMethod(fileDialog, "close");
    QTRY_VERIFY_WITH_TIMEOUT(!fileDialog->property("visible").toBool(), eventuallyMs);
    // acceptFile is a function of the QML dialog, called by name, so its argument is passed as a
    // variant and a wrong name shows just as a false result here. The path goes in as a file URL
    // in text form.
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "acceptFile",
                                      Q_ARG(QVariant, QUrl::fromLocalFile(path).toString())));
    // An import reads the file off the window's thread, then lists it.
    if (waitForImport)
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("importing").toBool(), eventuallyMs);
}

void SequenceViewsTest::typeIntoFileDialog(QQuickItem* button, const QString& path,
                                           const QString& answer)
{
    // The longer way to choose a file, through the real dialog window and the keyboard. It covers
    // the dialog's own acceptance, which chooseFile goes around by calling the handler.
    clickAndAnswer(button, answer);
    QQuickWindow* dialogWindow = shownDialogWindow(m_window);
    QVERIFY(dialogWindow);
    QVERIFY(typePathIntoFileDialog(dialogWindow, path));
    // The log's export needs no editor, so none may have been made.
    if (m_dialog)
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("importing").toBool(), eventuallyMs);
}

void SequenceViewsTest::typeInto(QQuickItem* field, const QString& text)
{
    click(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), eventuallyMs);
    // Select all first, so the typed text replaces the old one. The text is then sent as a single
    // key event, which works for any characters, such as the comma in "7,5". Return ends the
    // entry.
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Click, m_window, Qt::Key_unknown, text, Qt::NoModifier);
    QTest::keyClick(m_window, Qt::Key_Return);
}

boardsim::BoardSimulator& SequenceViewsTest::connectLedBoard(int channelCount)
{
    boardsim::BoardSimulator& board = m_simulators.start(boardsim::BoardKind::Led, channelCount);
    m_host->setBoardType(0);
    // The checks of Qt Test return without a value and so cannot be used in a function that
    // returns a reference. Without a board the tests calling this would make no sense, so it ends
    // the program.
    if (!m_host->usartConnect(QString::fromStdString(board.linkPath())))
        qFatal("the simulated board did not connect");
    return board;
}

void SequenceViewsTest::clickStart()
{
    // As the main window does on connect.
    m_window->findChild<QObject*>(QStringLiteral("sequenceCtrlItem"))
        ->setProperty("bConnected", true);
    click(item(QStringLiteral("startButton")));
}

void SequenceViewsTest::confirmAndRunUntil(boardsim::BoardSimulator& board,
                                           const std::string& request)
{
    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    clickStart();
    QVERIFY2(testsupport::eventuallyReceived(board, request), request.c_str());
    click(item(QStringLiteral("stopButton")));
    // The click has asked for the stop; this waits until the run is over, so the caller reads a
    // list of requests to which the run adds nothing more.
    m_seqThread->sequenceStopAndWait();
}

void SequenceViewsTest::typedIntensity_isStoredAsShownAndTheRunSendsIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Empty: taken. Else the rule the box names; the step keeps its 15 %
    // until 20 is typed.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("request");
    const QString range = QStringLiteral("0–100");
    const QString oneDecimal = QStringLiteral("最多一位小数");
    // The request carries the channel in two digits and the intensity in tenths of a percent in
    // four: 3.7 is 37 tenths and gives "@AW010037", 100 gives "@AW011000". Taken entries are shown
    // with one decimal and a point, so "7,5" becomes "7.5" and "0" becomes "0.0". Refused rows
    // expect 20, the value typed afterwards.
    const struct {
        const char* typed;
        const char* shown;
        QString reason;
        float stored;
        const char* request;
    } rows[] = {
        {"3.7", "3.7", {}, 3.7f, "@AW010037"},
        {"7,5", "7.5", {}, 7.5f, "@AW010075"},
        {"40.5", "40.5", {}, 40.5f, "@AW010405"},
        {"0", "0.0", {}, 0.0f, "@AW010000"},
        {"100", "100.0", {}, 100.0f, "@AW011000"},
        {"-5", "-5", range, 20.0f, "@AW010200"},
        {"101", "101", range, 20.0f, "@AW010200"},
        {"0.05", "0.05", oneDecimal, 20.0f, "@AW010200"},
        {"5.55", "5.55", oneDecimal, 20.0f, "@AW010200"},
        {"12abc", "12abc", QStringLiteral("只能输入 0–100 的数字"), 20.0f, "@AW010200"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.typed) << QString::fromUtf8(row.typed) << QString::fromUtf8(row.shown)
                                 << row.reason << row.stored << QString::fromUtf8(row.request);
}

// Follows one number from the key press to the board: the text shown, the value stored and the
// request sent must agree. On the way a refused entry must be marked, give its reason and block
// the confirm.
void SequenceViewsTest::typedIntensity_isStoredAsShownAndTheRunSendsIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QFETCH(float, stored);
    QFETCH(QString, request);
    boardsim::BoardSimulator& board = connectLedBoard(1);
    openEditor(1);
    click(dialogItem(QStringLiteral("addButton")));
    unfoldSequence(0);
    // A new step waits 10 s before it lights. With no wait the intensity goes out soon after the
    // start.
    typeInto(dialogItem(QStringLiteral("waitTimeField")), QStringLiteral("0"));
    QQuickItem* entry = dialogItem(QStringLiteral("stepIntensity"));
    // The entry is a control whose editable text sits in its content item. The text is read from
    // there, while refused and the reason are properties of the control.
    auto* field = entry->property("contentItem").value<QQuickItem*>();
    typeInto(entry, typed);
    QCOMPARE(field->property("text").toString(), shown);
    QQuickItem* message = dialogItem(QStringLiteral("fileMessage"));
    QCOMPARE(entry->property("refused").toBool(), !reason.isEmpty());
    if (!reason.isEmpty()) {
        QCOMPARE(entry->property("textBorderColor").value<QColor>(), QColor("red"));
        QCOMPARE(entry->property("refusalReason").toString(), reason);
        QCOMPARE(message->property("text").toString(),
                 QStringLiteral("光强“%1”未被接受：%2").arg(typed, reason));
        QVERIFY(!dialogItem(QStringLiteral("confirmButton"))->isEnabled());
        if (typed == QStringLiteral("0.05"))
            screenshot(QStringLiteral("sequence-editor-refused-intensity"));
        // Mending the entry must clear the mark and the message, or the confirm below would stay
        // blocked.
        typeInto(entry, QStringLiteral("20"));
        QVERIFY(!entry->property("refused").toBool());
        QCOMPARE(message->property("text").toString(), QString());
    }
    board.clearRequests();
    confirmAndRunUntil(board, request.toStdString());
    QCOMPARE(m_seqThread->getChannelValue(0, 1), stored);
    // Goes through the intensities sent to channel 1 and wants the same value in each, so a run
    // that first sent an old value and then the right one would fail.
    for (const std::string& line : board.requests().lines()) {
        if (line.rfind("@AW01", 0) == 0)
            QCOMPARE(QString::fromStdString(line), request);
    }
}

void SequenceViewsTest::importedTenth_showsWithItsDecimalAndTheRunSendsIt()
{
    const QString path = m_files.filePath(QStringLiteral("tenth.json"));
    QVERIFY(writeJson(
        path, QJsonDocument(QJsonArray{QJsonArray{stepObject(1, true, 3.7, 5, 0, "tenth")}})));
    boardsim::BoardSimulator& board = connectLedBoard(1);
    openEditor(1);
    chooseFile(QStringLiteral("importButton"), path);
    unfoldSequence(0);
    QQuickItem* entry = dialogItem(QStringLiteral("stepIntensity"));
    // Shows that an imported value goes through the same display and sending as a typed one: 3.7
    // keeps its decimal in the box and leaves as 0037 tenths.
    QCOMPARE(entry->property("contentItem").value<QQuickItem*>()->property("text").toString(),
             QStringLiteral("3.7"));
    confirmAndRunUntil(board, "@AW010037");
}

// An import changes the store and the run list before it is confirmed, so cancel has to put back
// more than the editor's list. The test confirms one sequence, imports two others over it,
// cancels, and then looks at the store, the run list, a run and the reopened editor.
void SequenceViewsTest::cancel_givesBackStoreRunListAndListAsOpened()
{
    boardsim::BoardSimulator& board = connectLedBoard(1);
    openEditor(1);
    click(dialogItem(QStringLiteral("addButton")));
    unfoldSequence(0);
    typeInto(dialogItem(QStringLiteral("waitTimeField")), QStringLiteral("0"));
    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);

    const QString path = m_files.filePath(QStringLiteral("other.json"));
    QVERIFY(writeJson(
        path,
        QJsonDocument(QJsonArray{QJsonArray{stepObject(1, true, 40, 5, 0, "imported")},
                                 QJsonArray{stepObject(1, true, 41, 5, 0, "imported too")}})));
    openEditor(1);
    chooseFile(QStringLiteral("importButton"), path);
    // Makes sure that the import did arrive in the store; without that, the checks after the
    // cancel would pass with nothing to undo.
    QCOMPARE(m_seqThread->getSequenceCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(item("runList")->property("count").toInt(), 2, eventuallyMs);
    click(dialogItem(QStringLiteral("cancelButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);

    QCOMPARE(m_seqThread->getSequenceCount(), 1);
    QCOMPARE(m_seqThread->getSeqName(0, 1), QStringLiteral("序列1"));
    QTRY_COMPARE_WITH_TIMEOUT(item("runList")->property("count").toInt(), 1, eventuallyMs);
    QCOMPARE(m_runModel->data(m_runModel->index(0), SequenceRunModel::SeqRole).toString(),
             QStringLiteral("序列1"));
    // The run plays what the store held before: 15 %, not the file's 40 %.
    board.clearRequests();
    clickStart();
    // 15 % is 150 tenths, so 0150 shows the restored step, and the file's 40 % would have been
    // sent as 0400.
    QVERIFY(testsupport::eventuallyReceived(board, "@AW010150"));
    m_seqThread->sequenceStopAndWait();
    QVERIFY(!testsupport::received(board, "@AW010400"));
    // clickStart left the area connected, and openEditor refuses to work on a connected one.
    m_window->findChild<QObject*>(QStringLiteral("sequenceCtrlItem"))
        ->setProperty("bConnected", false);
    openEditor(1);
    QCOMPARE(evalInDialog("listModel.count").toInt(), 1);
    QCOMPARE(evalInDialog("listModel.get(0).seqName").toString(), QStringLiteral("序列1"));
}

void SequenceViewsTest::importIntoFilledEditor_asksReplaceAppendOrCancel_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("replace") << "importReplaceButton" << QStringList{"file"};
    QTest::newRow("append") << "importAppendButton" << QStringList{"序列1", "file"};
    QTest::newRow("cancel") << "importCancelButton" << QStringList{"序列1"};
}

// The editor holds one unconfirmed sequence when the import is clicked, which is enough to be
// asked. The names left afterwards show which answer was carried out.
void SequenceViewsTest::importIntoFilledEditor_asksReplaceAppendOrCancel()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, names);
    const QString path = m_files.filePath(QStringLiteral("file.json"));
    QVERIFY(writeJson(
        path, QJsonDocument(QJsonArray{QJsonArray{stepObject(1, true, 40, 5, 0, "file")}})));
    openEditor(1);
    click(dialogItem(QStringLiteral("addButton")));
    // With cancel no file dialog opens, so chooseFile, which waits for one, cannot be used here.
    if (answer == QStringLiteral("importCancelButton")) {
        clickAndAnswer(dialogItem(QStringLiteral("importButton")), answer);
        // Never asked for, the file dialog was not even made.
        QVERIFY(!m_dialog->findChild<QObject*>(QStringLiteral("fileDialog")));
    } else {
        chooseFile(QStringLiteral("importButton"), path, answer);
    }
    QStringList shown;
    for (int i = 0; i < evalInDialog("listModel.count").toInt(); ++i)
        shown << evalInDialog(QStringLiteral("listModel.get(%1).seqName").arg(i)).toString();
    QCOMPARE(shown, names);
    if (answer != QStringLiteral("importCancelButton")) {
        // The store holds what the editor shows, as after an import into an empty one.
        QCOMPARE(m_seqThread->getSequenceCount(), names.size());
        // The imported sequence comes last in both cases: index 0 after replacing, index 1 after
        // appending behind 序列1.
        QCOMPARE(m_seqThread->getSeqName(names.size() - 1, 1), QStringLiteral("file"));
    }
}

void SequenceViewsTest::importOfFileWithoutSequences_saysSoAndKeepsTheEditor()
{
    const QString path = m_files.filePath(QStringLiteral("empty.json"));
    // The file is valid JSON, an array with nothing in it. It is treated as a failure with a
    // message of its own, since replacing the list by nothing would lose the operator's work.
    QVERIFY(writeJson(path, QJsonDocument(QJsonArray{})));
    openEditor(2);
    click(dialogItem(QStringLiteral("addButton")));
    click(dialogItem(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->property("visible").toBool(), eventuallyMs);
    openEditor(2);
    chooseFile(QStringLiteral("importButton"), path);
    QCOMPARE(evalInDialog("listModel.count").toInt(), 1);
    QCOMPARE(m_seqThread->getSequenceCount(), 1);
    QCOMPARE(m_seqThread->getSeqChannelCount(0), 2);
    QCOMPARE(dialogItem(QStringLiteral("fileMessage"))->property("text").toString(),
             QStringLiteral("导入失败：%1 中没有序列").arg(path));
}

void SequenceViewsTest::stepRow_showsWaitBeforeOnTime()
{
    openEditor(1);
    click(dialogItem(QStringLiteral("addButton")));
    unfoldSequence(0);
    QQuickItem* wait = dialogItem(QStringLiteral("waitTimeField"));
    QQuickItem* onTime = dialogItem(QStringLiteral("runTimeField"));
    // Compares the left edges in scene coordinates, as the two fields may have different parents
    // and their own x values could not be compared.
    QVERIFY(wait->mapToScene({}).x() < onTime->mapToScene({}).x());
    screenshot(QStringLiteral("sequence-editor-step-order"));
}

// Return is not pressed here. The entry has to be taken because the field loses the focus, and so
// a click on an empty place of the editor must take the focus away.
void SequenceViewsTest::clickOnTheEditorsBackground_takesTheTypedEntry()
{
    openEditor(1);
    click(dialogItem(QStringLiteral("addButton")));
    unfoldSequence(0);
    QQuickItem* entry = dialogItem(QStringLiteral("stepIntensity"));
    auto* field = entry->property("contentItem").value<QQuickItem*>();
    click(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), eventuallyMs);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Click, m_window, Qt::Key_unknown, QStringLiteral("2,5"),
                        Qt::NoModifier);
    // Between the buttons, where the message line is empty.
    QQuickItem* message = dialogItem(QStringLiteral("fileMessage"));
    QTest::mouseClick(
        m_window, Qt::LeftButton, Qt::NoModifier,
        message->mapToScene(QPointF(message->width() / 2, message->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(!field->hasActiveFocus(), eventuallyMs);
    // The list holds 2.5 although nothing but the click followed the typing, and the field shows
    // the comma entry with a point.
    QCOMPARE(evalInDialog("listModel.get(0).subNode.get(0).subValue").toDouble(), 2.5);
    QCOMPARE(field->property("text").toString(), QStringLiteral("2.5"));
}

void SequenceViewsTest::unfoldSequence(int index)
{
    QQuickItem* list = dialogItem(QStringLiteral("seqListView"));
    QVERIFY(list);
    // Scrolls the sequence to the top first, since a row outside the view has no delegate to
    // click. The settled frame after it gives the list time to make one.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                              Q_ARG(int, 0 /* ListView.Beginning */));
    settle();
    QQuickItem* column = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, column),
                              Q_ARG(int, index));
    QVERIFY(column);
    // The sequence must be folded before: the wait below expects this click to make the step
    // fields visible.
    click(findSceneItem(column, QStringLiteral("foldArrow")));
    QTRY_VERIFY_WITH_TIMEOUT(findSceneItem(column, QStringLiteral("runTimeField"))->isVisible(),
                             eventuallyMs);
}

void SequenceViewsTest::screenshot(const QString& name)
{
    // Saves what is on screen for a person to look at; nothing compares the pictures. A later
    // picture of the same name overwrites the earlier one, so tests with several rows keep the
    // last unless the name has the row's tag in it. A picture that cannot be saved fails the test.
    settle();
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QStringLiteral("/tmp/%1.png").arg(name)));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// code has to be included at the end, after the class.
QTEST_MAIN(SequenceViewsTest)
#include "SequenceViewsTest.moc"
