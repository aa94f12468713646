/*
 * Runs the program's whole start-up in this process, again and again, and judges it by its exit
 * code, its log and its settings file. runWith() writes a small QML document to disk and passes it
 * to runApplication(); the document itself ends the run with a code that tells what it saw.
 * Settings and environment variables outlive a single run, so the tests that depend on them set
 * them up before each start and clear what an earlier one left behind.
 */
#include "Startup.h"
#include "InterfaceLanguage.h"
#include "PrivateSimulators.h"
#include "ProgramFolders.h"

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
    void oldSettings_movedOnceIntoTheOneSettingsFile();
    void language_fromOptionElseRememberedElseLocale_data();
    void language_fromOptionElseRememberedElseLocale();

private:
    // Returns the exit code of one complete run. The document lies in a temporary folder that is
    // deleted on return, so the path handed out through documentPath serves only as a text to
    // search for.
    static int runWith(const QByteArray& document, QString* documentPath = nullptr,
                       const QList<QByteArray>& arguments = {});

    // Another window's control socket, an operator's or another test's, would
    // take each start for a second one.
    testsupport::PrivateSimulators m_privateFolders;
};

void StartupTest::initTestCase()
{
    // The remembered language is read at every start; never the operator's.
    QVERIFY(m_privateFolders.isValid());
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
    // argv takes pointers into these copies, so the list must live, unchanged, until
    // runApplication() returns.
    QList<QByteArray> texts = arguments;
    std::vector<char*> argv{programName};
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    // Counted before the closing null is added: with "--lang" and "en" argc is 3 while argv has 4
    // entries.
    int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    return runApplication(argc, argv.data(), QUrl::fromLocalFile(path));
}

void StartupTest::brokenMainDocument_exitsWithMinusOne_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("syntax error") << QByteArray("import QtQuick 2.12\nItem {");
    // Module names are case-sensitive: windowThatQuits_exitsWithZero() imports hostControl 1.0 and
    // loads. This row and the next each change one part of that import.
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
    // The counterpart to the broken documents: it creates a HostControl, so the module must
    // resolve. The timer fires only once the event loop runs, so the quit is not lost during
    // loading.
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
    // Each run has a temporary folder with a name of its own, so a log that contains this path was
    // written by this run and not by an earlier one.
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

void StartupTest::oldSettings_movedOnceIntoTheOneSettingsFile()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString oldFolder = config + QStringLiteral("/Some organization");
    QVERIFY(QDir().mkpath(oldFolder));
    // Each temporary QSettings writes its file when it is destroyed, at the end of the statement.
    // The two old files differ only in the case of their first letter and hold different keys;
    // both must end up in the new file.
    QSettings(oldFolder + QStringLiteral("/lucivo.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("window/lastPort"), QStringLiteral("/dev/ttyUSB3"));
    QSettings(oldFolder + QStringLiteral("/Lucivo.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("language"), QStringLiteral("en"));
    // A QSettings made without arguments finds its file by the organization and application names,
    // so these must be set before the new file is written.
    ProgramFolders::setProgramNames();
    // Set in the new file already: the new value stays.
    QSettings().setValue(QStringLiteral("window/allOffOnRelease"), false);
    // Contradicts the value just set in the new file: true here, false there. The check for false
    // below shows which one wins.
    QSettings(oldFolder + QStringLiteral("/lucivo.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("window/allOffOnRelease"), true);

    // The exit code 7 means the text was translated to English, as the "en" from the old file
    // asks: the settings must be moved before the language is chosen.
    QCOMPARE(runWith("import QtQml 2.12\n"
                     "Timer {\n"
                     "    running: true; interval: 0\n"
                     "    onTriggered: Qt.exit(qsTr(\"连接\") === \"Connect\" ? 7 : 5)\n"
                     "}\n"),
             7);
    const QSettings settings;
    QCOMPARE(settings.fileName(), config + QStringLiteral("/lucivo/lucivo.conf"));
    QCOMPARE(settings.value(QStringLiteral("window/lastPort")).toString(),
             QStringLiteral("/dev/ttyUSB3"));
    QCOMPARE(settings.value(QStringLiteral("window/allOffOnRelease")).toBool(), false);
    QVERIFY(!QFileInfo::exists(oldFolder));
    // Nothing but the new folder may remain, and in it nothing but the one file.
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("lucivo")});
    QCOMPARE(QDir(config + QStringLiteral("/lucivo")).entryList(QDir::Files),
             QStringList{QStringLiteral("lucivo.conf")});
    // The settings file is shared by the whole class, so the moved language would otherwise stay
    // remembered.
    QSettings().remove(QStringLiteral("language"));
}

// Exit codes of the probe document: 7 English, 5 Chinese; 2 is the start's own refusal.
void StartupTest::language_fromOptionElseRememberedElseLocale_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<int>("exitCode");
    // An empty string means that the variable is unset for the row, not set to nothing.
    const QStringList none{QString(), QString(), QString()};
    const QStringList english{QString(), QString(), QStringLiteral("en_US.UTF-8")};
    const QStringList chinese{QString(), QString(), QStringLiteral("zh_CN.UTF-8")};
    const QList<QByteArray> noArguments;
    // LC_ALL, LC_MESSAGES, LANG.
    QTest::newRow("no locale: Chinese") << noArguments << QString() << none << 5;
    QTest::newRow("LANG=C: Chinese")
        << noArguments << QString() << QStringList{QString(), QString(), QStringLiteral("C")} << 5;
    QTest::newRow("LANG=en_US: English") << noArguments << QString() << english << 7;
    QTest::newRow("LANG=zh_CN: Chinese") << noArguments << QString() << chinese << 5;
    // A language other than English or Chinese falls back to Chinese.
    QTest::newRow("LANG=fr_FR: Chinese")
        << noArguments << QString()
        << QStringList{QString(), QString(), QStringLiteral("fr_FR.UTF-8")} << 5;
    QTest::newRow("LC_ALL=en_GB over LANG=zh_CN: English")
        << noArguments << QString()
        << QStringList{QStringLiteral("en_GB.UTF-8"), QString(), QStringLiteral("zh_CN.UTF-8")}
        << 7;
    QTest::newRow("LC_MESSAGES=en_US over LANG=zh_CN: English")
        << noArguments << QString()
        << QStringList{QString(), QStringLiteral("en_US.UTF-8"), QStringLiteral("zh_CN.UTF-8")}
        << 7;
    // LC_ALL decides even when LC_MESSAGES names another language, and zh_TW counts as Chinese
    // like zh_CN.
    QTest::newRow("LC_ALL=zh_TW over LC_MESSAGES=en_US: Chinese")
        << noArguments << QString()
        << QStringList{QStringLiteral("zh_TW.UTF-8"), QStringLiteral("en_US.UTF-8"), QString()}
        << 5;
    // From here on the sources contradict each other, so the exit code tells which one was
    // followed: the remembered language beats the locale.
    QTest::newRow("zh remembered over LANG=en_US")
        << noArguments << QStringLiteral("zh") << english << 5;
    QTest::newRow("en remembered over LANG=zh_CN")
        << noArguments << QStringLiteral("en") << chinese << 7;
    QTest::newRow("--lang en over LANG=zh_CN")
        << QList<QByteArray>{"--lang", "en"} << QString() << chinese << 7;
    // The option alone asks for Chinese, against both the remembered language and the locale; 5
    // shows that it outranks them.
    QTest::newRow("--lang zh over en remembered")
        << QList<QByteArray>{"--lang", "zh"} << QStringLiteral("en") << english << 5;
    // A wrong option is not passed over: falling back to the English locale would give 7, not 2.
    QTest::newRow("unknown --lang: exit 2")
        << QList<QByteArray>{"--lang", "fr"} << QString() << english << 2;
}

void StartupTest::language_fromOptionElseRememberedElseLocale()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, remembered);
    QFETCH(QStringList, locale);
    QFETCH(int, exitCode);
    const char* const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // All three are set or unset for every row, since a value put into the environment would carry
    // over to the next row.
    for (int i = 0; i < 3; ++i) {
        if (locale[i].isEmpty())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], locale[i].toLatin1());
    }
    // The names come first, because they decide which file the next lines change. Then the
    // language left by an earlier row or run is removed, so that a row with nothing remembered
    // really starts without one.
    ProgramFolders::setProgramNames();
    QSettings().remove(QStringLiteral("language"));
    if (!remembered.isEmpty())
        InterfaceLanguage::remember(remembered);
    // A text of the real main document, looked up as that document does.
    QCOMPARE(runWith("import QtQml 2.12\n"
                     "Timer {\n"
                     "    running: true; interval: 0\n"
                     "    onTriggered: Qt.exit(qsTr(\"连接\") === \"Connect\" ? 7 : 5)\n"
                     "}\n",
                     nullptr, arguments),
             exitCode);
}

// QTEST_MAIN would create an application object of its own, and Qt allows only one at a time.
QTEST_APPLESS_MAIN(StartupTest)
#include "StartupTest.moc"
