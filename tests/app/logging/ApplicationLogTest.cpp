/*
 * Logs through Qt's message functions and then reads the files back from a temporary folder to
 * check format, completeness and order. Each test runs between CLog::init and CLog::shutdown; most
 * shut the log down themselves before reading, so that the writer thread has finished. The last
 * test works in a child process on a small file system, which it fills up and clears again while
 * logging goes on.
 */
#include "CLog.h"
#include "Eventually.h"
#include "FileFaults.h"

#include <QtTest>

#include <cstdio>

#include <memory>
#include <thread>
#include <vector>

// The quoted name, not the variable's, is what appears in the category field of a line.
Q_LOGGING_CATEGORY(testCategory, "lucivo.test")

// The whole log: Qt message functions, the handler, the front, the writer thread.
class ApplicationLogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void beforeFirstMessage_noFileExists();
    void messagesOfEachType_becomeLinesWithCategoryAndLetter();
    void messageWithoutCategory_hasEmptySecondField();
    void unknownMessageType_getsNoLine();
    void burstFromSeveralThreads_isWrittenCompletelyInOrderPerThread();
    void afterShutdown_messagesNoLongerReachTheFile();
    void fullDisk_isSaidOnceWithItsCauseAndSoIsTheRecovery();

private:
    QStringList writtenLines() const;
    static QString linePattern(const QString& category, const QString& level, const QString& text);

    std::unique_ptr<QTemporaryDir> m_tempDir;
};

// A new folder for each test, so the lines read back can only be its own. The previous folder is
// deleted here, after cleanup has shut down the log that used it.
void ApplicationLogTest::init()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tempDir->isValid());
    CLog::init(m_tempDir->path(), QStringLiteral("App"));
}

void ApplicationLogTest::cleanup()
{
    // Most tests have shut the log down already, so a second shutdown must do no harm.
    CLog::shutdown();
}

// All lines of all files, in file name order; each keeps its CR LF.
QStringList ApplicationLogTest::writtenLines() const
{
    QStringList lines;
    QDir root(m_tempDir->path());
    // Folders and files are read in name order, and tests that compare lines by position rely on
    // this matching the order of writing.
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dayDir(root.filePath(day));
        for (const QString& name : dayDir.entryList({"App_*.log"}, QDir::Files, QDir::Name)) {
            QFile file(dayDir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            // The split takes the CR LF away and leaves an empty piece after the last one. That
            // piece is skipped, and the ending is put back because the patterns ask for it.
            for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                lines += line + QStringLiteral("\r\n");
        }
    }
    return lines;
}

QString ApplicationLogTest::linePattern(const QString& category, const QString& level,
                                        const QString& text)
{
    // Matches the time with milliseconds, category, level letter and text. Category and text are
    // escaped, since dots or quotes in them must match literally. The three values go in with a
    // single arg call, so a %1 inside the text is not taken for a place to fill.
    return QStringLiteral("^\\[\\d\\d-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]\\[%1\\]\\[%"
                          "2\\]\\|%3\\r\\n$")
        .arg(QRegularExpression::escape(category), level, QRegularExpression::escape(text));
}

void ApplicationLogTest::beforeFirstMessage_noFileExists()
{
    // init alone has already made one folder; the log file itself is to wait for a message.
    QCOMPARE(QDir(m_tempDir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    CLog::shutdown();
    QVERIFY(writtenLines().isEmpty());
}

void ApplicationLogTest::messagesOfEachType_becomeLinesWithCategoryAndLetter()
{
    // The two styles differ in the text they give: streaming puts a space between items and quotes
    // a QString, hence "abc 5" and the quoted warn below, while the printf style passes the text
    // as it is.
    qDebug() << "abc" << 5;
    qInfo("info %d", 7);
    qWarning() << QStringLiteral("warn");
    qCritical("critical");
    qCDebug(testCategory) << "categorised";
    // Lines pass through a writer thread, so reading before the shutdown could miss some.
    CLog::shutdown();

    const QStringList lines = writtenLines();
    QCOMPARE(lines.size(), 5);
    QVERIFY2(QRegularExpression(linePattern("default", "D", "abc 5")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY2(QRegularExpression(linePattern("default", "I", "info 7")).match(lines[1]).hasMatch(),
             qPrintable(lines[1]));
    QVERIFY2(QRegularExpression(linePattern("default", "W", "\"warn\"")).match(lines[2]).hasMatch(),
             qPrintable(lines[2]));
    QVERIFY2(QRegularExpression(linePattern("default", "C", "critical")).match(lines[3]).hasMatch(),
             qPrintable(lines[3]));
    QVERIFY2(QRegularExpression(linePattern("lucivo.test", "D", "categorised"))
                 .match(lines[4])
                 .hasMatch(),
             qPrintable(lines[4]));
}

void ApplicationLogTest::messageWithoutCategory_hasEmptySecondField()
{
    // The logger is built by hand with a null category, since qDebug would give "default". The %1
    // checks that message text is not treated as a place to fill in.
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO, nullptr).debug().noquote() << "no category %1";
    CLog::shutdown();
    const QStringList lines = writtenLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(linePattern("", "D", "no category %1")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
}

void ApplicationLogTest::unknownMessageType_getsNoLine()
{
    // 42 is none of Qt's message types. The ordinary message after it shows that the log was
    // working, so the absence of the odd line is due to its type.
    qt_message_output(static_cast<QtMsgType>(42), QMessageLogContext(), QStringLiteral("odd"));
    qDebug("ordinary");
    CLog::shutdown();
    const QStringList lines = writtenLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains("ordinary"));
}

void ApplicationLogTest::burstFromSeveralThreads_isWrittenCompletelyInOrderPerThread()
{
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i)
                qDebug("thread %d line %d", t, i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Only after all threads have joined, else messages still to come would miss the file.
    CLog::shutdown();

    // The number expected next from each thread. Lines of different threads may mix freely, but
    // each thread's own must run 0, 1, 2 and so on; together with the total of 20000 this rules
    // out lost and doubled lines.
    int nextLine[threadCount] = {};
    // A single digit for the thread is enough for 0 to 3; more than ten threads would need a wider
    // pattern.
    const QRegularExpression numbers(QStringLiteral("\\|thread (\\d) line (\\d+)\\r\\n$"));
    const QStringList lines = writtenLines();
    QCOMPARE(lines.size(), threadCount * linesPerThread);
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = numbers.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const int thread = match.captured(1).toInt();
        QCOMPARE(match.captured(2).toInt(), nextLine[thread]);
        ++nextLine[thread];
    }
}

void ApplicationLogTest::afterShutdown_messagesNoLongerReachTheFile()
{
    qDebug("kept");
    CLog::shutdown();
    qDebug("after");
    // A second shutdown before reading, so that a message wrongly kept after the first would have
    // its chance to reach the file.
    CLog::shutdown();
    const QStringList lines = writtenLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains("kept"));
}

// The log's folder on a small file system of its own, filled up by another
// file while the program goes on logging, then given room again.
void ApplicationLogTest::fullDisk_isSaidOnceWithItsCauseAndSoIsTheRecovery()
{
    // The log starts again in the child, on the small file system.
    CLog::shutdown();
    const QString small = m_tempDir->filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(small));
    // Outside the small file system, so that the terminal's text can still be written when the
    // log's disk is full.
    const QString terminal = m_tempDir->filePath(QStringLiteral("terminal.txt"));
    // Prints the reason to stdout, because stderr goes to the terminal file in the child, and
    // hands the condition back for use in an if or a chain.
    const auto expect = [](bool condition, const char* what) {
        if (!condition)
            std::printf("on the full log disk: %s\n", what);
        return condition;
    };
    // Every log file's text, in the day folders.
    const auto fileHolds = [&](const char* text) {
        // Looks only into folders below the small one, so the filler file, which lies directly in
        // it, is never read.
        QByteArray all;
        for (const QFileInfo& day : QDir(small).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QFileInfo& name : QDir(day.filePath()).entryInfoList(QDir::Files)) {
                QFile log(name.filePath());
                if (log.open(QIODevice::ReadOnly))
                    all += log.readAll();
            }
        return all.contains(text);
    };
    const std::optional<bool> passed =
        testsupport::inChildWithTmpfs(small.toStdString(), 64 * 1024, [&] {
            std::freopen(QFile::encodeName(terminal).constData(), "w", stderr);
            // Unbuffered, so that what was said is in the file by the time the child reads it
            // back.
            setvbuf(stderr, nullptr, _IONBF, 0);
            CLog::init(small, QStringLiteral("App"));
            QStringList notices;
            QObject::connect(CLog::front(), &CLog::sigWriteNotice,
                             [&](const QString& text) { notices << text; });
            // This line must be on disk before the filling starts, so that the later failure comes
            // from lack of room and not from a log that never worked.
            qDebug("before the disk is full");
            if (!expect(
                    testsupport::eventually([&] { return fileHolds("before the disk is full"); }),
                    "the first line was not written"))
                return false;
            QFile filler(QDir(small).filePath(QStringLiteral("filler")));
            filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            // Writes until one write falls short. Without buffering each block goes straight to
            // the file system, so the lack of room shows at once.
            while (filler.write(QByteArray(512, 'x')) == 512) {}
            // A hundred failing lines, to show that they bring one notice rather than one each,
            // and that none is lost.
            for (int line = 0; line < 100; ++line)
                qDebug("while full %d", line);
            const QString failed = QStringLiteral("日志写入失败：No space left on device");
            if (!expect(testsupport::eventually([&] { return !notices.isEmpty(); }),
                        "the full disk was not said"))
                return false;
            // Deleting the filler gives the room back; the next message then checks that logging
            // goes on.
            filler.remove();
            qDebug("after room came back");
            const bool recovered =
                expect(testsupport::eventually([&] {
                           // Two notices in all, the failure and the recovery, and the new line
                           // must be in the file as well.
                           return notices.size() == 2 && fileHolds("after room came back");
                       }),
                       "the recovery was not said, or the line not written");
            CLog::shutdown();
            QFile said(terminal);
            said.open(QIODevice::ReadOnly);
            const QString terminalText = QString::fromUtf8(said.readAll());
            return recovered
                && expect(notices == QStringList({failed, QStringLiteral("日志恢复")}),
                          qPrintable(notices.join(" | ")))
                && expect(terminalText.count(failed) == 1, "the terminal did not get it once")
                && expect(terminalText.count(QStringLiteral("日志恢复")) == 1,
                          "the terminal did not get the recovery once")
                && expect(fileHolds("while full 0") && fileHolds("while full 99"),
                          "lines logged while full were lost");
        });
    // An empty result means that the child could not get its file system. It must be handled
    // before the value is read below.
    if (!passed)
        QSKIP("no file system can be mounted here (needs root or user namespaces)");
    QVERIFY(*passed);
}

// The log needs no window, so a QCoreApplication is enough to run these tests.
QTEST_GUILESS_MAIN(ApplicationLogTest)
#include "ApplicationLogTest.moc"
