/*
 * Checks the list model that holds log lines for a view: which role it offers, which signals it
 * sends, and how it drops lines at its cap. Lines enter through slotRefreshLog, are read back
 * through data with role 271, and leave through clearLog or from the front once maxLines is
 * reached. Appending also writes a debug message, which is why tests that append set up a
 * QtMessageCapture first.
 */
#include "LoggerMode.h"
#include "QtMessageCapture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Reaches indexes the model itself would never hand out.
class IndexableLoggerMode : public LoggerMode {
public:
    using LoggerMode::createIndex;
};

} // namespace

class LoggerModeTest : public QObject {
    Q_OBJECT
private slots:
    void roleNames_offerLogRoleAt271();
    void appendedLines_areRowsOldestFirst();
    void append_announcesOneRowAtTheEnd();
    void append_writesQuotedDebugLine();
    void dataOutsideRowsOrRole_isInvalid_data();
    void dataOutsideRowsOrRole_isInvalid();
    void clearOnEmptyModel_stillResets();
    void clear_removesAllLines();
    void beyondLineCap_oldestLineIsDropped();
};

void LoggerModeTest::roleNames_offerLogRoleAt271()
{
    LoggerMode model;
    const QHash<int, QByteArray> expected{{271, "logRole"}};
    QCOMPARE(model.roleNames(), expected);
}

void LoggerModeTest::appendedLines_areRowsOldestFirst()
{
    LoggerMode model;
    // The tester listens to the model's signals and turns any breach of the item model rules into
    // a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QtMessageCapture capture;
    model.slotRefreshLog("first");
    model.slotRefreshLog("");
    model.slotRefreshLog("third");
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0), 271).toString(), QStringLiteral("first"));
    // An empty line is still a row: it gives a valid, empty string, unlike an index outside the
    // rows, which gives an invalid QVariant.
    QVERIFY(model.data(model.index(1), 271).isValid());
    QCOMPARE(model.data(model.index(1), 271).toString(), QString());
    QCOMPARE(model.data(model.index(2), 271).toString(), QStringLiteral("third"));
}

void LoggerModeTest::append_announcesOneRowAtTheEnd()
{
    LoggerMode model;
    QtMessageCapture capture;
    // Added before the spies exist, so that the next row lands at 1 and an insertion at the front
    // would be noticed.
    model.slotRefreshLog("first");
    QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.slotRefreshLog("second");
    QCOMPARE(aboutToInsert.size(), 1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][0].value<QModelIndex>(), QModelIndex());
    QCOMPARE(inserted[0][1].toInt(), 1);
    QCOMPARE(inserted[0][2].toInt(), 1);
}

void LoggerModeTest::append_writesQuotedDebugLine()
{
    LoggerMode model;
    QtMessageCapture capture;
    model.slotRefreshLog("通道1 打开 \"x\"");
    // The text is expected as QDebug prints a QString, in quotes and with inner quotes escaped.
    QCOMPARE(capture.texts(), QStringList{QStringLiteral("log: \"通道1 打开 \\\"x\\\"\"")});
}

void LoggerModeTest::dataOutsideRowsOrRole_isInvalid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::newRow("row at count") << 2 << 271;
    QTest::newRow("row beyond count") << 7 << 271;
    QTest::newRow("negative row") << -1 << 271;
    // The role rows use row 0, which exists, so only the role can make the result invalid.
    QTest::newRow("display role") << 0 << int(Qt::DisplayRole);
    QTest::newRow("neighbouring role") << 0 << 270;
    QTest::newRow("run-line model's role") << 0 << 266;
}

void LoggerModeTest::dataOutsideRowsOrRole_isInvalid()
{
    QFETCH(int, row);
    QFETCH(int, role);
    IndexableLoggerMode model;
    QtMessageCapture capture;
    model.slotRefreshLog("a");
    model.slotRefreshLog("b");
    // index() returns an invalid index for a row out of range, so data's own handling of a bad row
    // is reached only through createIndex.
    QVERIFY(!model.data(model.createIndex(row, 0), role).isValid());
}

void LoggerModeTest::clearOnEmptyModel_stillResets()
{
    LoggerMode model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clearLog();
    // Exactly one reset is expected even though there was nothing to remove.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void LoggerModeTest::clear_removesAllLines()
{
    LoggerMode model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QtMessageCapture capture;
    model.slotRefreshLog("a");
    model.slotRefreshLog("b");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clearLog();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
    model.slotRefreshLog("c");
    QCOMPARE(model.data(model.index(0), 271).toString(), QStringLiteral("c"));
}

void LoggerModeTest::beyondLineCap_oldestLineIsDropped()
{
    LoggerMode model;
    QtMessageCapture capture;
    for (int i = 0; i < LoggerMode::maxLines; ++i)
        model.slotRefreshLog(QString::number(i));
    // The spies start after the model is full, so they record only the one append that goes over
    // the cap.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.slotRefreshLog(QStringLiteral("newest"));
    QCOMPARE(model.rowCount(), LoggerMode::maxLines);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 0);
    QCOMPARE(removed[0][2].toInt(), 0);
    QCOMPARE(inserted.size(), 1);
    // The oldest row must go before the new one is added. With a cap of N, removal leaves N - 1
    // rows and the new line arrives at index N - 1; inserting first would announce index N and
    // briefly exceed the cap.
    QCOMPARE(inserted[0][1].toInt(), LoggerMode::maxLines - 1);
    QCOMPARE(model.data(model.index(0), 271).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(model.index(LoggerMode::maxLines - 1), 271).toString(),
             QStringLiteral("newest"));
}

QTEST_GUILESS_MAIN(LoggerModeTest)
#include "LoggerModeTest.moc"
