/*
 * Builds the text of one log line by appending the record's fields and fixed separators to a
 * single string.
 */
#include "LogRecord.h"

namespace {

// QDateTime::toString parses its format on every call; the caller's thread
// pays for this, so the fixed layout is written digit by digit.
void appendDigits(QString& out, int value, int width)
{
    QChar digits[4];
    for (int i = width - 1; i >= 0; --i) {
        // Filled from the right, so short values get leading zeros: 7 at width 3 gives "007". The
        // width must not exceed the four places in digits.
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

} // namespace

QString formatLogLine(const LogRecord& record)
{
    int year = 0;
    int month = 0;
    int day = 0;
    record.time.date().getDate(&year, &month, &day);
    const QTime time = record.time.time();
    QString line;
    // Brackets, time, a one-letter level and CR LF take 31 characters, so 32 beyond category and
    // text spares the string from growing.
    line.reserve(32 + record.category.size() + record.text.size());
    line.append(u'[');
    appendDigits(line, year % 100, 2);
    line.append(u'-');
    appendDigits(line, month, 2);
    line.append(u'-');
    appendDigits(line, day, 2);
    line.append(u',');
    appendDigits(line, time.hour(), 2);
    line.append(u':');
    appendDigits(line, time.minute(), 2);
    line.append(u':');
    appendDigits(line, time.second(), 2);
    line.append(u'.');
    appendDigits(line, time.msec(), 3);
    line.append(QLatin1String("]["));
    line.append(record.category);
    line.append(QLatin1String("]["));
    line.append(record.level);
    line.append(QLatin1String("]|"));
    line.append(record.text);
    line.append(QLatin1String("\r\n"));
    return line;
}
