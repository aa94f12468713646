#include "Startup.h"

#include <QtTest>

// The program's start-up with documents of the test's own; each run builds
// and tears down a whole application, so there is no application object here.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void brokenMainDocument_exitsWithMinusOne_data();
    void brokenMainDocument_exitsWithMinusOne();
    void windowThatQuits_exitsWithZero();
    void qmlErrors_reachTheLogBesideTheProgram();

private:
    static int runWith(const QByteArray& document, QString* documentPath = nullptr);
};

int StartupTest::runWith(const QByteArray& document, QString* documentPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.qml"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(document);
    file.close();
    if (documentPath)
        *documentPath = path;
    static char programName[] = "lucivo";
    char* argv[] = {programName, nullptr};
    int argc = 1;
    return runApplication(argc, argv, QUrl::fromLocalFile(path));
}

void StartupTest::brokenMainDocument_exitsWithMinusOne_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("syntax error") << QByteArray("import QtQuick 2.12\nItem {");
    QTest::newRow("module with wrong case") << QByteArray("import HostControl 1.0\nHostControl {}");
    QTest::newRow("module with wrong version")
        << QByteArray("import hostControl 2.0\nHostControl {}");
    QTest::newRow("empty document") << QByteArray();
}

void StartupTest::brokenMainDocument_exitsWithMinusOne()
{
    QFETCH(QByteArray, document);
    QCOMPARE(runWith(document), -1);
}

void StartupTest::windowThatQuits_exitsWithZero()
{
    QCOMPARE(runWith("import QtQuick 2.12\n"
                     "import QtQuick.Window 2.12\n"
                     "import hostControl 1.0\n"
                     "Window {\n"
                     "    visible: true\n"
                     "    HostControl {}\n"
                     "    Timer { running: true; interval: 0; onTriggered: Qt.quit() }\n"
                     "}\n"),
             0);
}

void StartupTest::qmlErrors_reachTheLogBesideTheProgram()
{
    QString documentPath;
    QCOMPARE(runWith("import QtQuick 2.12\nItem {", &documentPath), -1);
    bool found = false;
    QDirIterator it(QStringLiteral(LUCIVO_TEST_BIN_DIR "/Log"), {"ZEVUVUzuzuve_*.log"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && !found) {
        QFile log(it.next());
        found = log.open(QIODevice::ReadOnly) && log.readAll().contains(documentPath.toUtf8());
    }
    QVERIFY2(found, qPrintable(documentPath));
}

QTEST_APPLESS_MAIN(StartupTest)
#include "StartupTest.moc"
