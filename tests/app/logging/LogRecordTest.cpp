/*
 * Checks how a log record becomes one line of text, how Qt message types become level letters, and
 * whether systemLocalTime agrees with Qt's own local time. The formatting tests are table-driven:
 * each _data function fills rows, and the test of the same name runs once per row. They pass fixed
 * times, so only the time zone test reads the real clock, and that one changes the TZ variable of
 * the whole process while it runs.
 */
#include "LogRecord.h"
#include "LogClock.h"
#include "LogMessageHandler.h"

#include <QtTest>

#include <ctime>

class LogRecordTest : public QObject {
    Q_OBJECT
private slots:
    void formattedRecord_matchesLineFormatToTheByte_data();
    void formattedRecord_matchesLineFormatToTheByte();
    void timeField_agreesWithQtDateFormat_data();
    void timeField_agreesWithQtDateFormat();
    void messageTypes_mapToOneLetterEach();
    void systemLocalTime_agreesWithQtLocalTime_data();
    void systemLocalTime_agreesWithQtLocalTime();
};

void LogRecordTest::formattedRecord_matchesLineFormatToTheByte_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString stamp = QStringLiteral("[25-06-26,14:22:01.123]");
    QTest::newRow("default category") << "default"
                                      << "D"
                                      << "abc" << stamp + "[default][D]|abc\r\n";
    QTest::newRow("empty category") << ""
                                    << "W"
                                    << "text" << stamp + "[][W]|text\r\n";
    // Text that looks like QString placeholders must come out untouched. Filling a template with
    // chained arg() calls would replace a %4 that arrived inside the category or the text.
    QTest::newRow("percent sequences in text")
        << "default"
        << "I"
        << "%1 %2 %3 %4 100%" << stamp + "[default][I]|%1 %2 %3 %4 100%\r\n";
    QTest::newRow("percent sequences in category") << "a%3b"
                                                   << "C"
                                                   << "%4" << stamp + "[a%3b][C]|%4\r\n";
    // Line breaks inside the text are not normalised; only the closing \r\n is added.
    QTest::newRow("multi-line text kept as it came")
        << "qml"
        << "W"
        << "first\nsecond\r\nthird" << stamp + "[qml][W]|first\nsecond\r\nthird\r\n";
    QTest::newRow("empty text") << "default"
                                << "D"
                                << "" << stamp + "[default][D]|\r\n";
    QTest::newRow("non-ASCII text")
        << "default"
        << "D" << QString::fromUtf8("关 µs") << stamp + QString::fromUtf8("[default][D]|关 µs\r\n");
}

void LogRecordTest::formattedRecord_matchesLineFormatToTheByte()
{
    QFETCH(QString, category);
    QFETCH(QString, level);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const LogRecord record{QDateTime(QDate(2025, 6, 26), QTime(14, 22, 1, 123)), category, level,
                           text};
    QCOMPARE(formatLogLine(record), expected);
}

void LogRecordTest::timeField_agreesWithQtDateFormat_data()
{
    QTest::addColumn<QDateTime>("time");
    // Each field needs zero padding here: the expected stamp is 05-01-02,03:04:05.007.
    QTest::newRow("single digits everywhere") << QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5, 7));
    QTest::newRow("last millisecond of a century year")
        << QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 999));
    QTest::newRow("midnight") << QDateTime(QDate(2099, 10, 10), QTime(0, 0, 0, 0));
    QTest::newRow("two-digit milliseconds")
        << QDateTime(QDate(2031, 11, 30), QTime(12, 30, 45, 42));
}

void LogRecordTest::timeField_agreesWithQtDateFormat()
{
    QFETCH(QDateTime, time);
    const QString line = formatLogLine({time, QString(), QStringLiteral("D"), QString()});
    // Qt's own date formatting serves as the reference, so 42 milliseconds must read .042 and the
    // year 2000 must read 00.
    QCOMPARE(line, "[" + time.toString(QStringLiteral("yy-MM-dd,hh:mm:ss.zzz")) + "][][D]|\r\n");
}

void LogRecordTest::messageTypes_mapToOneLetterEach()
{
    QCOMPARE(levelLetter(QtDebugMsg), QStringLiteral("D"));
    QCOMPARE(levelLetter(QtInfoMsg), QStringLiteral("I"));
    QCOMPARE(levelLetter(QtWarningMsg), QStringLiteral("W"));
    QCOMPARE(levelLetter(QtCriticalMsg), QStringLiteral("C"));
    QCOMPARE(levelLetter(QtFatalMsg), QStringLiteral("F"));
    QVERIFY(levelLetter(static_cast<QtMsgType>(42)).isEmpty());
}

// POSIX zone strings need no zone database.
void LogRecordTest::systemLocalTime_agreesWithQtLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    // POSIX zone strings count hours west of UTC as positive, so CST-8 lies eight hours ahead of
    // UTC and NST3:30 three and a half hours behind.
    QTest::newRow("east of UTC") << QByteArray("CST-8");
    QTest::newRow("west of UTC, half hour") << QByteArray("NST3:30");
    QTest::newRow("UTC") << QByteArray("UTC0");
}

void LogRecordTest::systemLocalTime_agreesWithQtLocalTime()
{
    QFETCH(QByteArray, zone);
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right one of the two.
    const bool zoneWasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray previousZone = qgetenv("TZ");
    // A failing QCOMPARE or QVERIFY returns from the function at once; the guard still restores
    // the zone, so later rows and tests do not inherit it.
    const auto restoreZone = qScopeGuard([zoneWasSet, &previousZone] {
        if (zoneWasSet)
            qputenv("TZ", previousZone);
        else
            qunsetenv("TZ");
        tzset();
    });
    qputenv("TZ", zone);
    // The C library may keep the old zone until tzset makes it read TZ again.
    tzset();
    const QDateTime expected = QDateTime::currentDateTime();
    const QDateTime actual = systemLocalTime();
    QCOMPARE(actual.offsetFromUtc(), expected.offsetFromUtc());
    QVERIFY(qAbs(expected.msecsTo(actual)) < 2000);
    // The wall-clock readings, date included, so that midnight between the
    // two calls does not count as a day.
    const auto wallClock = [](const QDateTime& local) {
        return QDateTime(local.date(), local.time(), Qt::UTC);
    };
    // msecsTo compares instants, so a right instant shown with the wrong clock reading would pass
    // the check above. Relabelling both readings as UTC exposes it: an eight-hour slip becomes
    // 28,800,000 ms. Two seconds allow for the time between the calls.
    QVERIFY(qAbs(wallClock(expected).msecsTo(wallClock(actual))) < 2000);
}

QTEST_APPLESS_MAIN(LogRecordTest)
#include "LogRecordTest.moc"
