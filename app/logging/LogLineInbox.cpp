#include "LogLineInbox.h"

#include <QMutexLocker>

bool LogLineInbox::append(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    m_lines.append(line);
    return m_lines.size() == 1;
}

QStringList LogLineInbox::takeAll()
{
    QMutexLocker lock(&m_mutex);
    QStringList lines;
    lines.swap(m_lines);
    return lines;
}
