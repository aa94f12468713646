// A save as the system sees it, traced with strace: the new file's data is
// synced before the rename and the folder after it, so that "saved" holds
// across a power cut; and no sync is done twice.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class WholeFileSaveTest : public QObject {
    Q_OBJECT
private slots:
    void save_syncsTheFileThenRenamesThenSyncsTheFolderOnce();
};

void WholeFileSaveTest::save_syncsTheFileThenRenamesThenSyncsTheFolderOnce()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("saved.json"));
    const QString trace = folder.filePath(QStringLiteral("trace"));
    QProcess probe;
    // LeakSanitizer's own tracing cannot run under a tracer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":detect_leaks=0"));
    probe.setProcessEnvironment(environment);
    probe.start(strace,
                {"-f", "-y", "-qq", "-e",
                 "trace=fsync,fdatasync,sync_file_range,rename,renameat,renameat2", "-o", trace,
                 QCoreApplication::applicationDirPath() + QStringLiteral("/SaveProbe"), target,
                 QStringLiteral("[]")});
    QVERIFY(probe.waitForFinished(60000));
    QFile traceFile(trace);
    if (probe.exitCode() != 0 && !traceFile.exists())
        QSKIP("strace cannot trace here (no ptrace)");
    QCOMPARE(probe.exitCode(), 0);
    QVERIFY(traceFile.open(QIODevice::ReadOnly));
    QStringList calls;
    for (const QString& line :
         QString::fromUtf8(traceFile.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // "1234 fsync(3</tmp/x/saved.json.save-1234-0>) = 0": the call and what it acted on.
        const QRegularExpressionMatch call =
            QRegularExpression(QStringLiteral("(\\w+)\\((?:\\d+<([^>]*)>|\\S+, \"([^\"]*)\")"))
                .match(line);
        if (call.hasMatch())
            calls << call.captured(1) + ' ' + call.captured(2) + call.captured(3);
    }
    QCOMPARE(calls.size(), 3);
    QVERIFY2(calls.at(0).startsWith(QStringLiteral("fsync ") + target + '.'),
             qPrintable(calls.join(" | ")));
    QVERIFY2(calls.at(1).startsWith(QStringLiteral("rename")), qPrintable(calls.join(" | ")));
    QCOMPARE(calls.at(2), QStringLiteral("fsync ") + QDir(folder.path()).canonicalPath());
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("[]"));
}

QTEST_GUILESS_MAIN(WholeFileSaveTest)
#include "WholeFileSaveTest.moc"
