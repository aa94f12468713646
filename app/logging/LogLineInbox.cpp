/*
 * A mutex guards the list; takeAll swaps in an empty one, so the next append returns true.
 */
#include "LogLineInbox.h"

bool LogLineInbox::append(const QString& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.append(line);
    return m_lines.size() == 1;
}

QStringList LogLineInbox::takeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList lines;
    lines.swap(m_lines);
    return lines;
}
