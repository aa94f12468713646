#include "CLog.h"

#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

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

private:
    QStringList writtenLines() const;
    static QString linePattern(const QString& category, const QString& level, const QString& text);

    std::unique_ptr<QTemporaryDir> m_tempDir;
};

void ApplicationLogTest::init()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tempDir->isValid());
    CLog::init(m_tempDir->path(), QStringLiteral("App"));
}

void ApplicationLogTest::cleanup()
{
    CLog::shutdown();
}

// All lines of all files, in file name order; each keeps its CR LF.
QStringList ApplicationLogTest::writtenLines() const
{
    QStringList lines;
    QDir root(m_tempDir->path());
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dayDir(root.filePath(day));
        for (const QString& name : dayDir.entryList({"App_*.log"}, QDir::Files, QDir::Name)) {
            QFile file(dayDir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                lines += line + QStringLiteral("\r\n");
        }
    }
    return lines;
}

QString ApplicationLogTest::linePattern(const QString& category, const QString& level,
                                        const QString& text)
{
    return QStringLiteral("^\\[\\d\\d-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]\\[%1\\]\\[%"
                          "2\\]\\|%3\\r\\n$")
        .arg(QRegularExpression::escape(category), level, QRegularExpression::escape(text));
}

void ApplicationLogTest::beforeFirstMessage_noFileExists()
{
    QCOMPARE(QDir(m_tempDir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    CLog::shutdown();
    QVERIFY(writtenLines().isEmpty());
}

void ApplicationLogTest::messagesOfEachType_becomeLinesWithCategoryAndLetter()
{
    qDebug() << "abc" << 5;
    qInfo("info %d", 7);
    qWarning() << QStringLiteral("warn");
    qCritical("critical");
    qCDebug(testCategory) << "categorised";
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
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO, nullptr).debug().noquote() << "no category %1";
    CLog::shutdown();
    const QStringList lines = writtenLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(linePattern("", "D", "no category %1")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
}

void ApplicationLogTest::unknownMessageType_getsNoLine()
{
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
    CLog::shutdown();

    int nextLine[threadCount] = {};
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
    CLog::shutdown();
    const QStringList lines = writtenLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains("kept"));
}

QTEST_GUILESS_MAIN(ApplicationLogTest)
#include "ApplicationLogTest.moc"
