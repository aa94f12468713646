/*
 * Answers a view's queries straight from m_lines and emits no row signals, so a deriving class
 * must announce its own inserts and removals.
 */
#include "LineListModel.h"

LineListModel::LineListModel(int lineRole, QObject* parent)
    : QAbstractListModel(parent),
      m_lineRole(lineRole)
{
}

int LineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and gets the empty QVariant too; with three lines, so does row
    // 3.
    if (role != m_lineRole || index.row() < 0 || index.row() >= m_lines.size())
        return QVariant();
    return m_lines.at(index.row());
}

QHash<int, QByteArray> LineListModel::roleNames() const
{
    return {{m_lineRole, QByteArrayLiteral("logRole")}};
}
