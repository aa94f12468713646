/*
 * The first line to wait queues showWaiting, which moves the whole batch into the model at once
 * and drops the oldest rows beyond maxLines.
 */
#include "RunLogView.h"

#include <algorithm>

RunLogView::RunLogView(int lineRole, QObject* parent) : LineListModel(lineRole, parent)
{
}

void RunLogView::append(const QString& line)
{
    if (m_waiting.isEmpty())
        QMetaObject::invokeMethod(this, &RunLogView::showWaiting, Qt::QueuedConnection);
    m_waiting.append(line);
}

void RunLogView::clear()
{
    m_waiting.clear();
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

void RunLogView::showWaiting()
{
    // A clear() may have emptied the batch after its call was queued.
    if (m_waiting.isEmpty())
        return;
    if (m_waiting.size() > maxLines)
        m_waiting = m_waiting.mid(m_waiting.size() - maxLines);
    // With the batch trimmed first, this can't exceed the rows shown: 1990 shown and 30 waiting
    // drop 20, then fill rows 1970 to 1999.
    const int dropped = std::max(0, int(m_lines.size() + m_waiting.size()) - maxLines);
    if (dropped > 0) {
        beginRemoveRows(QModelIndex(), 0, dropped - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + dropped);
        endRemoveRows();
    }
    const int first = int(m_lines.size());
    beginInsertRows(QModelIndex(), first, first + int(m_waiting.size()) - 1);
    m_lines.append(m_waiting);
    m_waiting.clear();
    endInsertRows();
    emit linesShown();
}
