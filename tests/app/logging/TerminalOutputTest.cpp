/*
 * Starts this same executable a second time as a child that logs four known lines, then checks
 * which of them reached the child's terminal and which its log files. main picks the role from the
 * arguments: with the child argument and a folder it writes the lines, otherwise it runs the
 * tests. The test prepares the child's environment, waits for it to end, gathers both output
 * streams and the log files, and looks for each known line in both places.
 */
#include "CLog.h"
#include "LogCategories.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

const char* const ChildArgument = "--write-lines";
// Must match word for word what writeLines logs, since the test searches the captured text for
// these strings.
const QStringList WrittenLines = {"board debug line", "host control info line",
                                  "board warning line", "default debug line"};

// What the terminal and the file get, in a process of its own, since Qt reads QT_LOGGING_RULES
// once per process.
int writeLines(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Argument 2 is the temporary folder the test passed; the files in it are later found by the
    // filter App_*.log.
    CLog::init(app.arguments().at(2), QStringLiteral("App"));
    qCDebug(lucivoBoard) << "board debug line";
    qCInfo(lucivoHostControl) << "host control info line";
    qCWarning(lucivoBoard) << "board warning line";
    qDebug() << "default debug line";
    CLog::shutdown();
    return 0;
}

} // namespace

class TerminalOutputTest : public QObject {
    Q_OBJECT
private slots:
    void linesOfEachType_reachTheFileAndTheTerminalByItsRules_data();
    void linesOfEachType_reachTheFileAndTheTerminalByItsRules();
};

void TerminalOutputTest::linesOfEachType_reachTheFileAndTheTerminalByItsRules_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("onTerminal");
    QTest::newRow("no rules: warnings only") << QString() << QStringList{"board warning line"};
    QTest::newRow("one part's debug turned on")
        << QStringLiteral("lucivo.board.debug=true")
        << QStringList{"board debug line", "board warning line"};
    QTest::newRow("everything turned on")
        << QStringLiteral("*.debug=true;*.info=true") << WrittenLines;
}

void TerminalOutputTest::linesOfEachType_reachTheFileAndTheTerminalByItsRules()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, onTerminal);
    QTemporaryDir logRoot;
    QVERIFY(logRoot.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited rule or configuration file would change what the child prints, so both are
    // removed before the row's own rules go in.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("QT_LOGGING_CONF"));
    // A row without rules leaves the variable unset.
    if (!rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {ChildArgument, logRoot.path()});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);

    const QString terminal = QString::fromUtf8(child.readAllStandardError())
        + QString::fromUtf8(child.readAllStandardOutput());
    QString file;
    QDirIterator files(logRoot.path(), {"App_*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile log(files.next());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // All files found are joined, so a line counts whichever of them it was written to.
        file += QString::fromUtf8(log.readAll());
    }
    for (const QString& line : WrittenLines) {
        QVERIFY2(file.contains(line), qPrintable(line + " not in the file: " + file));
        // Checked both ways: a line the row does not list must be absent from the terminal.
        // Without rules only the board warning may show there, while the file has all four.
        QCOMPARE(terminal.contains(line), onTerminal.contains(line));
    }
}

int main(int argc, char* argv[])
{
    // Comes before qExec, which would read the child's arguments as its own options.
    if (argc == 3 && std::strcmp(argv[1], ChildArgument) == 0)
        return writeLines(argc, argv);
    QCoreApplication app(argc, argv);
    TerminalOutputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TerminalOutputTest.moc"
