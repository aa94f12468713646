#include "LoggerMode.h"

#include "LogCategories.h"
#include "WholeFileSave.h"

#include <QCoreApplication>

LoggerMode::LoggerMode(QObject* parent) : QAbstractListModel(parent)
{
}

// Lines have no children; a view that asks below a line gets none.
int LoggerMode::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_listLog.size();
}

QVariant LoggerMode::data(const QModelIndex& index, int role) const
{
    if (role != logRole || index.row() < 0 || index.row() >= m_listLog.size())
        return QVariant();
    return m_listLog.at(index.row());
}

QHash<int, QByteArray> LoggerMode::roleNames() const
{
    return {{logRole, QByteArrayLiteral("logRole")}};
}

void LoggerMode::slotRefreshLog(const QString& log)
{
    if (m_listLog.size() >= maxLines)
        dropOldestLine();
    const int row = m_listLog.size();
    beginInsertRows(QModelIndex(), row, row);
    m_listLog.append(log);
    qCDebug(lucivoSequencer) << "log:" << log;
    endInsertRows();
    m_view.append(log);
}

void LoggerMode::clearLog()
{
    beginResetModel();
    m_listLog.clear();
    endResetModel();
    m_view.clear();
}

void LoggerMode::dropOldestLine()
{
    beginRemoveRows(QModelIndex(), 0, 0);
    m_listLog.removeFirst();
    endRemoveRows();
}

bool LoggerMode::writeLogFile(const QUrl& fileUrl)
{
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString();
    QByteArray text;
    for (const QString& line : m_listLog)
        text += line.toUtf8() + '\n';
    QString cause;
    if (saveWholeFile(path, text, cause) == SaveResult::Saved) {
        m_lastFileError.clear();
        return true;
    }
    qCWarning(lucivoSequencer) << "Could not write the run log to" << path << cause;
    m_lastFileError =
        QCoreApplication::translate("LoggerMode", "无法写入文件 %1：%2").arg(path, cause);
    return false;
}

QString LoggerMode::lastFileError() const
{
    return m_lastFileError;
}
