#include "RunLogView.h"

#include <algorithm>

RunLogView::RunLogView(int lineRole, QObject* parent)
    : QAbstractListModel(parent),
      m_lineRole(lineRole)
{
}

int RunLogView::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown.size();
}

QVariant RunLogView::data(const QModelIndex& index, int role) const
{
    if (role != m_lineRole || index.row() < 0 || index.row() >= m_shown.size())
        return QVariant();
    return m_shown.at(index.row());
}

QHash<int, QByteArray> RunLogView::roleNames() const
{
    return {{m_lineRole, QByteArrayLiteral("logRole")}};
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
    m_shown.clear();
    endResetModel();
}

void RunLogView::showWaiting()
{
    if (m_waiting.isEmpty())
        return;
    if (m_waiting.size() > maxLines)
        m_waiting = m_waiting.mid(m_waiting.size() - maxLines);
    const int dropped = std::max(0, int(m_shown.size() + m_waiting.size()) - maxLines);
    if (dropped > 0) {
        beginRemoveRows(QModelIndex(), 0, dropped - 1);
        m_shown.erase(m_shown.begin(), m_shown.begin() + dropped);
        endRemoveRows();
    }
    const int first = int(m_shown.size());
    beginInsertRows(QModelIndex(), first, first + int(m_waiting.size()) - 1);
    m_shown.append(m_waiting);
    m_waiting.clear();
    endInsertRows();
    emit linesShown();
}
