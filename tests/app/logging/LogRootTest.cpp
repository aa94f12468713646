#include "LogRoot.h"

#include <QtTest>

class LogRootTest : public QObject {
    Q_OBJECT
private slots:
    void writableAppDir_givesLogBesideIt();
    void existingLogFolder_isUsed();
    void logCannotBeCreated_givesFallback_data();
    void logCannotBeCreated_givesFallback();
};

const QString fallback = QStringLiteral("/fallback/Log");

void LogRootTest::writableAppDir_givesLogBesideIt()
{
    QTemporaryDir appDir;
    QCOMPARE(chooseLogRoot(appDir.path(), fallback), appDir.path() + "/Log");
    QVERIFY(QFileInfo(appDir.path() + "/Log").isDir());
}

void LogRootTest::existingLogFolder_isUsed()
{
    QTemporaryDir appDir;
    QVERIFY(QDir(appDir.path()).mkdir("Log"));
    QCOMPARE(chooseLogRoot(appDir.path(), fallback), appDir.path() + "/Log");
}

// Running as root defeats permission bits, so the folder is blocked by plain files instead.
void LogRootTest::logCannotBeCreated_givesFallback_data()
{
    QTest::addColumn<QString>("plainFile");
    QTest::addColumn<QString>("appDirBelowTemp");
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
    QCOMPARE(chooseLogRoot(temp.filePath(appDirBelowTemp), fallback), fallback);
}

QTEST_GUILESS_MAIN(LogRootTest)
#include "LogRootTest.moc"
