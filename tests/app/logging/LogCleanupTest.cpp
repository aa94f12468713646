/*
 * Fills a temporary folder with files of chosen sizes and modification times and checks which of
 * them the log cleanup removes. init() gives each test a new root, makeFile() places files in it
 * by their age before a fixed noon, and exists() looks at what a pass has left. The age pass and
 * the size pass are first called directly; the last case runs both through the log writer's
 * constructor with the same fixed clock. A file's age is its modification time, which need not
 * agree with the date in its name.
 */
#include "LogCleanup.h"
#include "CLoggerWorker.h"

#include <QtTest>

#include <memory>

// A log root filled with files of chosen ages and sizes.
class LogCleanupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void agePass_removesFilesOlderThanTenDaysInRootAndDayFolders();
    void agePass_removesEmptiedOldDayFoldersOnly();
    void agePass_leavesLinkedFolderContentsAlone();
    void sizePass_belowLimit_removesNothing();
    void sizePass_atLimit_removesTenOldestFiles();
    void sizePass_countsOnlyFilesNamedAfterTheApp();
    void writerConstruction_runsBothPasses();

private:
    QString makeFile(const QString& relativePath, int ageDays, qint64 bytes = 1);
    bool exists(const QString& relativePath) const;

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_root;
};

const QString appName = QStringLiteral("App");
const QDateTime now(QDate(2025, 6, 26), QTime(12, 0));
constexpr qint64 mebibyte = 1024 * 1024;

void LogCleanupTest::init()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tempDir->isValid());
    m_root = m_tempDir->path();
}

// Files are sparse, so hundreds of mebibytes cost no disk.
QString LogCleanupTest::makeFile(const QString& relativePath, int ageDays, qint64 bytes)
{
    const QString path = m_root + "/" + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(bytes);
    // Set after the resize, which would itself renew the modification time, and while the file is
    // open, as setFileTime() requires.
    file.setFileTime(now.addDays(-ageDays), QFileDevice::FileModificationTime);
    return path;
}

bool LogCleanupTest::exists(const QString& relativePath) const
{
    return QFileInfo::exists(m_root + "/" + relativePath);
}

void LogCleanupTest::agePass_removesFilesOlderThanTenDaysInRootAndDayFolders()
{
    makeFile("stray_old.txt", 11);
    // Exactly ten days is still kept: the limit falls on June 16, and removal starts at eleven
    // days.
    makeFile("stray_recent.txt", 10);
    makeFile("2025_06_10/App_20250610_090000.log", 16);
    makeFile("2025_06_16/App_20250616_090000.log", 10);
    makeFile("2025_06_10/notes.txt", 16);
    makeFile("archive/App_20250101_000000.log", 100);

    LogCleanup::removeOldFiles(m_root, now.date(), 10);

    QVERIFY(!exists("stray_old.txt"));
    QVERIFY(exists("stray_recent.txt"));
    QVERIFY(!exists("2025_06_10/App_20250610_090000.log"));
    QVERIFY(exists("2025_06_16/App_20250616_090000.log"));
    QVERIFY(exists("2025_06_10/notes.txt"));
    QVERIFY(exists("archive/App_20250101_000000.log"));
}

void LogCleanupTest::agePass_removesEmptiedOldDayFoldersOnly()
{
    makeFile("2025_06_01/App_20250601_090000.log", 25);
    // An empty folder made just now is old by its name: June 15 is eleven days back and goes, June
    // 16 is ten and stays.
    QDir().mkpath(m_root + "/2025_06_15");
    QDir().mkpath(m_root + "/2025_06_16");
    QDir().mkpath(m_root + "/misc_2025");
    // The folder's name is old but its file is two days old, so the folder isn't empty and stays.
    makeFile("2025_06_02/App_20250602_090000.log", 2);

    LogCleanup::removeOldFiles(m_root, now.date(), 10);

    QVERIFY(!exists("2025_06_01"));
    QVERIFY(!exists("2025_06_15"));
    QVERIFY(exists("2025_06_16"));
    QVERIFY(exists("misc_2025"));
    QVERIFY(exists("2025_06_02/App_20250602_090000.log"));
}

void LogCleanupTest::agePass_leavesLinkedFolderContentsAlone()
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("App_20250101_000000.log");
    QFile file(outside);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.setFileTime(now.addDays(-100), QFileDevice::FileModificationTime));
    file.close();
    // The link is named like an old day folder and leads to a 100-day-old log, which a pass that
    // followed links would remove.
    QVERIFY(QFile::link(elsewhere.path(), m_root + "/2025_01_01"));

    LogCleanup::removeOldFiles(m_root, now.date(), 10);

    QVERIFY(QFileInfo::exists(outside));
}

void LogCleanupTest::sizePass_belowLimit_removesNothing()
{
    // Nine files of 50 MiB and a last one short by a byte come to 500 MiB less one byte.
    for (int i = 0; i < 9; ++i)
        makeFile(QString("2025_06_2%1/App_%1.log").arg(i), 9 - i, 50 * mebibyte);
    makeFile("2025_06_26/App_last.log", 0, 50 * mebibyte - 1);

    LogCleanup::removeOldestWhenTooLarge(m_root, appName);

    QVERIFY(exists("2025_06_20/App_0.log"));
    QVERIFY(exists("2025_06_26/App_last.log"));
}

void LogCleanupTest::sizePass_atLimit_removesTenOldestFiles()
{
    // The added byte makes up for the division's remainder: 12 times 43690667 is 524288004, four
    // bytes over 500 MiB; without it the sum would fall eight bytes short.
    for (int i = 0; i < 12; ++i)
        makeFile(QString("2025_06_%1/App_%1.log").arg(10 + i), 12 - i, 500 * mebibyte / 12 + 1);

    LogCleanup::removeOldestWhenTooLarge(m_root, appName);

    for (int i = 0; i < 10; ++i)
        QVERIFY2(!exists(QString("2025_06_%1/App_%1.log").arg(10 + i)),
                 qPrintable(QString::number(i)));
    QVERIFY(exists("2025_06_20/App_20.log"));
    QVERIFY(exists("2025_06_21/App_21.log"));
}

void LogCleanupTest::sizePass_countsOnlyFilesNamedAfterTheApp()
{
    // All three files together come to 900 MiB less a byte, but the one whose name starts with the
    // app's name holds under 100 MiB.
    makeFile("other.log", 5, 400 * mebibyte);
    makeFile("x.App.log", 4, 400 * mebibyte);
    makeFile("2025_06_25/App_1.log", 1, 100 * mebibyte - 1);

    LogCleanup::removeOldestWhenTooLarge(m_root, appName);

    QVERIFY(exists("other.log"));
    QVERIFY(exists("x.App.log"));
    QVERIFY(exists("2025_06_25/App_1.log"));
}

void LogCleanupTest::writerConstruction_runsBothPasses()
{
    makeFile("Log/2025_06_01/App_20250601_090000.log", 25);
    // Eleven files of 50 MiB, aged ten days down to none, all outlast the age pass and then exceed
    // the size limit at 550 MiB. The age pass has to come first: otherwise the June 1 file would
    // be one of the ten removed for size, and App_25.log would remain too.
    for (int i = 0; i < 11; ++i)
        makeFile(QString("Log/2025_06_%1/App_%1.log").arg(16 + i), 10 - i, 50 * mebibyte);

    CLoggerWorker worker(m_root + "/Log", appName, nullptr, [] { return now; });
    // Queued to the writer's own thread; here that is this one.
    QCoreApplication::sendPostedEvents(&worker, QEvent::MetaCall);

    QVERIFY(!exists("Log/2025_06_01"));
    QStringList remaining;
    for (const QString& day : QDir(m_root + "/Log").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        remaining += QDir(m_root + "/Log/" + day).entryList(QDir::Files);
    QCOMPARE(remaining, QStringList{"App_26.log"});
}

QTEST_GUILESS_MAIN(LogCleanupTest)
#include "LogCleanupTest.moc"
