#include "Startup.h"
#include "InterfaceLanguage.h"

#include <QtTest>

#include <vector>

// The program's start-up with documents of the test's own; each run builds
// and tears down a whole application, so there is no application object here.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void brokenMainDocument_exitsWithMinusOne_data();
    void brokenMainDocument_exitsWithMinusOne();
    void windowThatQuits_exitsWithZero();
    void qmlErrors_reachTheLogBesideTheProgram();
    void language_fromCommandLineElseRemembered_data();
    void language_fromCommandLineElseRemembered();

private:
    static int runWith(const QByteArray& document, QString* documentPath = nullptr,
                       const QList<QByteArray>& arguments = {});

    QTemporaryDir m_settingsFolder;
};

void StartupTest::initTestCase()
{
    // The remembered language is read at every start; never the operator's.
    QVERIFY(m_settingsFolder.isValid());
    qputenv("XDG_CONFIG_HOME", m_settingsFolder.path().toLocal8Bit());
}

int StartupTest::runWith(const QByteArray& document, QString* documentPath,
                         const QList<QByteArray>& arguments)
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
    QList<QByteArray> texts = arguments;
    std::vector<char*> argv{programName};
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    return runApplication(argc, argv.data(), QUrl::fromLocalFile(path));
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

void StartupTest::language_fromCommandLineElseRemembered_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<bool>("english");
    QTest::newRow("nothing chosen") << QList<QByteArray>() << QString() << false;
    QTest::newRow("--lang en") << QList<QByteArray>{"--lang", "en"} << QString() << true;
    QTest::newRow("en remembered") << QList<QByteArray>() << QStringLiteral("en") << true;
    QTest::newRow("--lang zh over en remembered")
        << QList<QByteArray>{"--lang", "zh"} << QStringLiteral("en") << false;
    QTest::newRow("unknown --lang") << QList<QByteArray>{"--lang", "xx"} << QString() << false;
}

void StartupTest::language_fromCommandLineElseRemembered()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, remembered);
    QFETCH(bool, english);
    // As the program's start-up sets it, which keeps the setting beside it.
    QCoreApplication::setOrganizationName(QStringLiteral("Some organization"));
    InterfaceLanguage::remember(remembered);
    // A text of the real main document, looked up as that document does;
    // 7 for English, 5 for Chinese.
    QCOMPARE(runWith("import QtQml 2.12\n"
                     "Timer {\n"
                     "    running: true; interval: 0\n"
                     "    onTriggered: Qt.exit(qsTr(\"连接\") === \"Connect\" ? 7 : 5)\n"
                     "}\n",
                     nullptr, arguments),
             english ? 7 : 5);
}

QTEST_APPLESS_MAIN(StartupTest)
#include "StartupTest.moc"
