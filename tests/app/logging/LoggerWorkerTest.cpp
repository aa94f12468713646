/*
 * Checks when the log writer creates, keeps, changes and recreates its file. Each test builds a
 * worker on a log root that does not exist as a folder yet, sends lines through onLogMsg and reads
 * the files back from disk. The worker asks for the time through a callback that returns m_now, so
 * moving m_now between two lines is how a test makes seconds or midnight pass. Expected paths
 * follow the pattern Log/2025_06_26/App_20250626_142201.log, where the name holds the time at
 * which the file was chosen, to the second.
 */
#include "CLoggerWorker.h"

#include <QtTest>

#include <memory>

// The writer under a clock the test moves by hand, in a fresh log root.
class LoggerWorkerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void constructed_makesDayFolderButNoFile();
    void firstLine_createsFileNamedAtConstruction();
    void lines_areWrittenAsUtf8WithoutByteOrderMark();
    void fileAtSizeLimit_nextLineGoesToNewFile();
    void fileBelowSizeLimit_staysCurrent();
    void twoRotationsInOneSecond_appendToSameFile();
    void fileDeletedWhileOpen_isRecreatedByNextLine();
    void logRootDeletedWhileOpen_isRecreatedByNextLine();
    void firstLineAfterMidnight_followsDayFolder_data();
    void firstLineAfterMidnight_followsDayFolder();
    void logRootIsPlainFile_isReplacedByFolder();

private:
    std::unique_ptr<CLoggerWorker> makeWorker();
    QString dayDir(const QDate& day) const;
    QString filePath(const QDateTime& nameTime) const;
    static QByteArray contents(const QString& path);
    static void growTo(const QString& path, qint64 bytes);

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_logRoot;
    QDateTime m_now;
};

const QString appName = QStringLiteral("App");

void LoggerWorkerTest::init()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tempDir->isValid());
    m_logRoot = m_tempDir->filePath(QStringLiteral("Log"));
    m_now = QDateTime(QDate(2025, 6, 26), QTime(14, 22, 1, 123));
}

std::unique_ptr<CLoggerWorker> LoggerWorkerTest::makeWorker()
{
    // The callback reads m_now at each call, so later changes reach a worker that already exists.
    // It holds this, so the worker must not outlive the test object.
    return std::make_unique<CLoggerWorker>(m_logRoot, appName, nullptr, [this] { return m_now; });
}

QString LoggerWorkerTest::dayDir(const QDate& day) const
{
    return m_logRoot + "/" + day.toString(QStringLiteral("yyyy_MM_dd"));
}

QString LoggerWorkerTest::filePath(const QDateTime& nameTime) const
{
    return dayDir(nameTime.date()) + "/" + appName
        + nameTime.toString(QStringLiteral("_yyyyMMdd_hhmmss")) + ".log";
}

QByteArray LoggerWorkerTest::contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Sparse, so reaching the size limit costs no disk.
void LoggerWorkerTest::growTo(const QString& path, qint64 bytes)
{
    QFile file(path);
    QVERIFY(file.resize(bytes));
}

void LoggerWorkerTest::constructed_makesDayFolderButNoFile()
{
    auto worker = makeWorker();
    QVERIFY(QFileInfo(dayDir(m_now.date())).isDir());
    QVERIFY(QDir(dayDir(m_now.date())).isEmpty());
    QCOMPARE(worker->currentFilePath(), filePath(m_now));
}

void LoggerWorkerTest::firstLine_createsFileNamedAtConstruction()
{
    const QDateTime constructedAt = m_now;
    auto worker = makeWorker();
    // The name is fixed at construction, not at the first write: the line arrives at 14:22:06 but
    // must land in the file named 142201.
    m_now = m_now.addSecs(5);
    worker->onLogMsg(QStringLiteral("first\r\n"));
    QCOMPARE(contents(filePath(constructedAt)), QByteArray("first\r\n"));
    QCOMPARE(QDir(dayDir(m_now.date())).entryList(QDir::Files).size(), 1);
}

void LoggerWorkerTest::lines_areWrittenAsUtf8WithoutByteOrderMark()
{
    auto worker = makeWorker();
    worker->onLogMsg(QString::fromUtf8("[25-06-26,14:22:01.123][default][D]|关\r\n"));
    worker->onLogMsg(QStringLiteral("second\nline\r\n"));
    // The bytes e5 85 b3 are the UTF-8 form of the one non-ASCII character. The lone \n in the
    // second line must not become \r\n.
    QCOMPARE(contents(filePath(m_now)),
             QByteArray("[25-06-26,14:22:01.123][default][D]|\xe5\x85\xb3\r\nsecond\nline\r\n"));
}

void LoggerWorkerTest::fileAtSizeLimit_nextLineGoesToNewFile()
{
    const QDateTime firstName = m_now;
    auto worker = makeWorker();
    worker->onLogMsg(QStringLiteral("a\r\n"));
    // The file is grown behind the worker's back, so rotation depends on the size on disk and not
    // on the three bytes the worker wrote. The clock then moves a full second because names do not
    // differ by less.
    growTo(filePath(firstName), CLoggerWorker::maxFileSize);
    m_now = m_now.addSecs(1);
    worker->onLogMsg(QStringLiteral("b\r\n"));
    QCOMPARE(QFileInfo(filePath(firstName)).size(), qint64(CLoggerWorker::maxFileSize));
    QCOMPARE(contents(filePath(m_now)), QByteArray("b\r\n"));
    QCOMPARE(worker->currentFilePath(), filePath(m_now));
}

void LoggerWorkerTest::fileBelowSizeLimit_staysCurrent()
{
    const QDateTime firstName = m_now;
    auto worker = makeWorker();
    worker->onLogMsg(QStringLiteral("a\r\n"));
    growTo(filePath(firstName), CLoggerWorker::maxFileSize - 1);
    m_now = m_now.addSecs(1);
    worker->onLogMsg(QStringLiteral("b\r\n"));
    // The size is tested before a line is written and lines are not split, so a file may pass the
    // limit by its last line: one byte below it plus the three bytes of b\r\n gives two above. It
    // also shows that the write goes to the current end of the file.
    QCOMPARE(QFileInfo(filePath(firstName)).size(), qint64(CLoggerWorker::maxFileSize) + 2);
    QVERIFY(!QFileInfo::exists(filePath(m_now)));
}

void LoggerWorkerTest::twoRotationsInOneSecond_appendToSameFile()
{
    auto worker = makeWorker();
    worker->onLogMsg(QStringLiteral("a\r\n"));
    growTo(filePath(m_now), CLoggerWorker::maxFileSize);
    m_now = m_now.addSecs(1);
    worker->onLogMsg(QStringLiteral("b\r\n"));
    growTo(filePath(m_now), CLoggerWorker::maxFileSize);
    // Going from 14:22:02.123 to 14:22:02.623 leaves the second unchanged, so the second rotation
    // arrives at the name of the file that is already full. That file must be appended to, ending
    // three bytes over the limit; truncating it would lose the earlier lines.
    m_now = m_now.addMSecs(500);
    worker->onLogMsg(QStringLiteral("c\r\n"));
    const QByteArray rotated = contents(filePath(m_now));
    QCOMPARE(rotated.size(), CLoggerWorker::maxFileSize + 3);
    QVERIFY(rotated.endsWith("c\r\n"));
    QCOMPARE(QDir(dayDir(m_now.date())).entryList(QDir::Files).size(), 2);
}

void LoggerWorkerTest::fileDeletedWhileOpen_isRecreatedByNextLine()
{
    auto worker = makeWorker();
    worker->onLogMsg(QStringLiteral("before\r\n"));
    // On POSIX systems an open file still accepts writes after its name is removed, so the worker
    // has to notice the loss or the next line would vanish.
    QVERIFY(QFile::remove(filePath(m_now)));
    worker->onLogMsg(QStringLiteral("after\r\n"));
    QCOMPARE(contents(filePath(m_now)), QByteArray("after\r\n"));
}

void LoggerWorkerTest::logRootDeletedWhileOpen_isRecreatedByNextLine()
{
    auto worker = makeWorker();
    worker->onLogMsg(QStringLiteral("before\r\n"));
    // This takes the day folder along with the file, so the worker must rebuild the whole path
    // before it can write.
    QVERIFY(QDir(m_logRoot).removeRecursively());
    worker->onLogMsg(QStringLiteral("after\r\n"));
    QCOMPARE(contents(filePath(m_now)), QByteArray("after\r\n"));
}

void LoggerWorkerTest::firstLineAfterMidnight_followsDayFolder_data()
{
    QTest::addColumn<bool>("dayFolderExists");
    QTest::addColumn<QByteArray>("previousFile");
    QTest::addColumn<QByteArray>("newDayFile");
    // What starts a new file is the missing day folder, not the date. If the folder for June 27
    // already exists, the morning line still goes to the file of June 26.
    QTest::newRow("new folder starts a new file")
        << false << QByteArray("evening\r\n") << QByteArray("morning\r\n");
    QTest::newRow("folder made by another instance keeps the current file")
        << true << QByteArray("evening\r\nmorning\r\n") << QByteArray();
}

void LoggerWorkerTest::firstLineAfterMidnight_followsDayFolder()
{
    QFETCH(bool, dayFolderExists);
    QFETCH(QByteArray, previousFile);
    QFETCH(QByteArray, newDayFile);
    m_now = QDateTime(QDate(2025, 6, 26), QTime(23, 59, 59, 900));
    const QDateTime evening = m_now;
    const QDateTime morning(QDate(2025, 6, 27), QTime(0, 0, 0, 200));
    auto worker = makeWorker();
    worker->onLogMsg(QStringLiteral("evening\r\n"));
    if (dayFolderExists)
        QVERIFY(QDir().mkpath(dayDir(morning.date())));
    m_now = morning;
    worker->onLogMsg(QStringLiteral("morning\r\n"));
    QCOMPARE(contents(filePath(evening)), previousFile);
    QCOMPARE(contents(filePath(morning)), newDayFile);
    // contents returns an empty array for a missing file as well as an empty one, so this checks
    // separately that no file was made.
    QCOMPARE(QFileInfo::exists(filePath(morning)), !dayFolderExists);
}

void LoggerWorkerTest::logRootIsPlainFile_isReplacedByFolder()
{
    // A plain file takes the place where the log root belongs; it has to give way to a folder
    // before the line can be written.
    QFile blocker(m_logRoot);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto worker = makeWorker();
    worker->onLogMsg(QStringLiteral("line\r\n"));
    QCOMPARE(contents(filePath(m_now)), QByteArray("line\r\n"));
}

QTEST_GUILESS_MAIN(LoggerWorkerTest)
#include "LoggerWorkerTest.moc"
