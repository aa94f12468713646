/*
 * Serves a flat list of distinct sequence names to Qt views, under SeqRole only. A single new name
 * is announced as a row insertion, which lets views keep their state, while clearing or exchanging
 * the list resets the model.
 */
#include "SequenceRunModel.h"

SequenceRunModel::SequenceRunModel(QObject* parent) : QAbstractListModel(parent)
{
}

int SequenceRunModel::rowCount(const QModelIndex& parent) const
{
    // A row has no rows below it; views that walk the tree must see that.
    return parent.isValid() ? 0 : m_seqNames.size();
}

QVariant SequenceRunModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_seqNames.size() || role != SeqRole)
        return QVariant();
    return m_seqNames.at(index.row());
}

QHash<int, QByteArray> SequenceRunModel::roleNames() const
{
    return {{SeqRole, "seqRole"}};
}

void SequenceRunModel::addSeq(const QString& seq)
{
    if (m_seqNames.contains(seq))
        return;
    // The old size is the index the new name will get, and views must be told of it before the
    // list grows.
    const int row = m_seqNames.size();
    beginInsertRows(QModelIndex(), row, row);
    m_seqNames.append(seq);
    endInsertRows();
}

void SequenceRunModel::clearSeq()
{
    beginResetModel();
    m_seqNames.clear();
    endResetModel();
}

void SequenceRunModel::setSeqNames(const QStringList& names)
{
    beginResetModel();
    m_seqNames = names;
    // Keeps the first of equal names: A, B, A becomes A, B. Done inside the reset, so views never
    // see the duplicates.
    m_seqNames.removeDuplicates();
    endResetModel();
}
