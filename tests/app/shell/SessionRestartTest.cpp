// The session kept from one start to the next, as the operator meets it:
// the laser board connected on its port and sequences imported, the window
// closed; at the next start the laser type is preselected with its port,
// the run list shows the sequences and a run plays them on the board, and
// the window has its last size and place. A
// kept file that cannot be read is set aside with a message.
#include "ControlObjectSet.h"
#include "Eventually.h"
#include "MainWindowFixture.h"
#include "SceneItems.h"
#include "SequenceRunModel.h"
#include "SequenceSession.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using testsupport::EventuallyMs;

namespace {

// Two runs of one step each. On the board, red must show as channel index 1 at 350 tenths; the run
// time of 30 keeps it lit long enough to be seen.
const QByteArray SequenceFile = R"([
  [{"seqName": "red", "channel": 2, "bUse": true, "value": 35, "runTime": 30, "waitTime": 0}],
  [{"seqName": "blue", "channel": 3, "bUse": true, "value": 45, "runTime": 30, "waitTime": 0}]
])";

} // namespace

class SessionRestartTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this after each test function, also after a failed one, so no window is left
    // for the next start.
    void cleanup();
    void restart_bringsBackBoardTypePortAndSequencesAndARunPlaysThem();
    void unreadableKeptFile_isSetAsideAndSaidSo();

private:
    QStringList runListNames() const;

    boardsim::BoardSimulator* m_laser = nullptr;
};

void SessionRestartTest::initTestCase()
{
    QVERIFY(isValid());
    // Listed beside the laser board, which the session must bring back.
    simulators().start(boardsim::BoardKind::Led, 8, "led-sim");
    m_laser = &simulators().start(boardsim::BoardKind::Laser, 4, "laser-sim");
}

// As the program ends: the window closes, then the scene and the objects go.
void SessionRestartTest::cleanup()
{
    close();
}

QStringList SessionRestartTest::runListNames() const
{
    QStringList names;
    for (int row = 0; row < objects().runList.rowCount(); ++row)
        names << objects()
                     .runList.data(objects().runList.index(row), SequenceRunModel::SeqRole)
                     .toString();
    return names;
}

void SessionRestartTest::restart_bringsBackBoardTypePortAndSequencesAndARunPlaysThem()
{
    const QString laserPort = QString::fromStdString(m_laser->linkPath());
    QVERIFY(open());
    QQuickItem* types = item("lightModeCbx");
    QQuickItem* ports = item("serialComboBox");
    types->setProperty("currentIndex", 1);
    ports->setProperty("currentIndex", comboIndexOf(ports, laserPort));
    click(item("serialControl"));
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("断开"), EventuallyMs);
    const QString file = files().filePath(QStringLiteral("two.json"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(SequenceFile) > 0);
    out.close();
    click(item("settingsButton"));
    QObject* editor = openedEditor();
    QVERIFY(editor);
    QVERIFY(QMetaObject::invokeMethod(editor, "importFile", Q_ARG(QVariant, file)));
    // The file is read and listed in the background; confirm waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->property("importing").toBool(), EventuallyMs);
    click(item("confirmButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!editor->property("visible").toBool(), EventuallyMs);
    QCOMPARE(runListNames(), (QStringList{QStringLiteral("red"), QStringLiteral("blue")}));
    // Moved and resized by the operator: so it comes back.
    const QRect placed(60, 40, 1400, 820);
    window()->setGeometry(placed);
    QTRY_COMPARE_WITH_TIMEOUT(window()->geometry(), placed, EventuallyMs);
    close();

    QVERIFY(open());
    QCOMPARE(window()->geometry(), placed);
    QCOMPARE(item("lightModeCbx")->property("currentIndex").toInt(), 1);
    QCOMPARE(item("serialComboBox")->property("currentText").toString(), laserPort);
    QTRY_COMPARE_WITH_TIMEOUT(
        runListNames(), (QStringList{QStringLiteral("red"), QStringLiteral("blue")}), EventuallyMs);
    QCOMPARE(item("runList")->property("count").toInt(), 2);
    click(item("serialControl"));
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("断开"), EventuallyMs);
    QCOMPARE(window()->title(), QStringLiteral("Lucivo – 激光控制板 – laser-sim"));
    m_laser->clearRequests();
    click(item("startButton"));
    QTRY_VERIFY_WITH_TIMEOUT(m_laser->state().channels[1].powered
                                 && m_laser->state().channels[1].intensityTenths == 350,
                             EventuallyMs);
    click(item("stopButton"));
    QTRY_VERIFY_WITH_TIMEOUT(item("startButton")->isEnabled(), EventuallyMs);
}

void SessionRestartTest::unreadableKeptFile_isSetAsideAndSaidSo()
{
    const QString kept = SequenceSession::defaultFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(kept).absolutePath()));
    QFile broken(kept);
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("[[{\"seqName\": ") > 0);
    broken.close();
    QVERIFY(open());
    QVERIFY(runListNames().isEmpty());
    const QStringList aside = QDir(QFileInfo(kept).absolutePath())
                                  .entryList({QStringLiteral("sequences.json.unreadable-*")});
    QCOMPARE(aside.size(), 1);
    QFile setAside(QFileInfo(kept).absolutePath() + QLatin1Char('/') + aside.first());
    QVERIFY(setAside.open(QIODevice::ReadOnly));
    QCOMPARE(setAside.readAll(), QByteArray("[[{\"seqName\": "));
    QVERIFY(!QFileInfo::exists(kept));
    QVERIFY2(
        item("connectionMessage")
            ->property("text")
            .toString()
            .startsWith(
                QStringLiteral("上次的序列无法读取，文件已另存为 %1：").arg(setAside.fileName())),
        qPrintable(item("connectionMessage")->property("text").toString()));
}

QTEST_MAIN(SessionRestartTest)
#include "SessionRestartTest.moc"
