/*
 * Checks which of two candidate folders chooseLogRoot picks for the logs. The first candidate wins
 * if it exists or can be created, otherwise the second is taken, and a notice is expected only
 * when neither works. The tests use real temporary folders, because creating the chosen folder is
 * part of what is checked.
 */
#include "LogRoot.h"

#include <QtTest>

class LogRootTest : public QObject {
    Q_OBJECT
private slots:
    void writableAppDir_givesLogBesideIt();
    void existingLogFolder_isUsed();
    void logCannotBeCreated_givesFallback_data();
    void logCannotBeCreated_givesFallback();
    void neitherFolderWritable_givesFallbackAndSaysSo();
};

const QString fallback = QStringLiteral("/fallback/Log");

void LogRootTest::writableAppDir_givesLogBesideIt()
{
    QTemporaryDir appDir;
    QCOMPARE(chooseLogRoot({appDir.path() + "/Log", fallback}).root, appDir.path() + "/Log");
    QVERIFY(QFileInfo(appDir.path() + "/Log").isDir());
}

void LogRootTest::existingLogFolder_isUsed()
{
    QTemporaryDir appDir;
    QVERIFY(QDir(appDir.path()).mkdir("Log"));
    QCOMPARE(chooseLogRoot({appDir.path() + "/Log", fallback}).root, appDir.path() + "/Log");
}

// Running as root defeats permission bits, so the folder is blocked by plain files instead.
void LogRootTest::logCannotBeCreated_givesFallback_data()
{
    QTest::addColumn<QString>("plainFile");
    QTest::addColumn<QString>("appDirBelowTemp");
    // The first row blocks the Log folder itself, the second one of its parents, since no folder
    // can be made below a plain file.
    QTest::newRow("Log is a plain file") << "Log"
                                         << "";
    QTest::newRow("app dir lies below a plain file") << "blocker"
                                                     << "blocker/bin";
}

void LogRootTest::logCannotBeCreated_givesFallback()
{
    QFETCH(QString, plainFile);
    QFETCH(QString, appDirBelowTemp);
    QTemporaryDir temp;
    QFile file(temp.filePath(plainFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Neither user nor Log exists yet, so the fallback has to be created with its parent folder.
    const QString userRoot = temp.filePath(QStringLiteral("user/Log"));
    const LogRootChoice choice = chooseLogRoot({temp.filePath(appDirBelowTemp) + "/Log", userRoot});
    QCOMPARE(choice.root, userRoot);
    QVERIFY(QFileInfo(userRoot).isDir());
    QCOMPARE(choice.notice, QString());
}

void LogRootTest::neitherFolderWritable_givesFallbackAndSaysSo()
{
    QTemporaryDir temp;
    QFile file(temp.filePath(QStringLiteral("blocker")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString appDir = temp.filePath(QStringLiteral("blocker/bin"));
    const QString userRoot = temp.filePath(QStringLiteral("blocker/user/Log"));
    const LogRootChoice choice = chooseLogRoot({appDir + "/Log", userRoot});
    // The fallback path is returned even though it cannot be used, so a caller has to look at the
    // notice to learn that nothing will be logged.
    QCOMPARE(choice.root, userRoot);
    QCOMPARE(choice.notice,
             QStringLiteral("无法写入日志：%1/Log 与 %2 都不可写，本次运行没有日志")
                 .arg(appDir, userRoot));
}

QTEST_GUILESS_MAIN(LogRootTest)
#include "LogRootTest.moc"
