/*
 * Appends each run log line to the full list and hands it on to the window's view, which batches
 * and trims by its own limit; clearing empties both, while the export reads the full list alone.
 */
#include "LoggerMode.h"

#include "LogCategories.h"
#include "WholeFileSave.h"

#include <QCoreApplication>

LoggerMode::LoggerMode(QObject* parent) : LineListModel(logRole, parent)
{
}

void LoggerMode::slotRefreshLog(const QString& log)
{
    if (m_lines.size() >= maxLines)
        dropOldestLine();
    // Taken after the drop: at 100000 lines the oldest goes first, so the new one lands in row
    // 99999.
    const int row = m_lines.size();
    beginInsertRows(QModelIndex(), row, row);
    m_lines.append(log);
    qCDebug(lucivoSequencer) << "log:" << log;
    endInsertRows();
    m_view.append(log);
}

void LoggerMode::clearLog()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
    m_view.clear();
}

void LoggerMode::dropOldestLine()
{
    beginRemoveRows(QModelIndex(), 0, 0);
    m_lines.removeFirst();
    endRemoveRows();
}

bool LoggerMode::writeLogFile(const QUrl& fileUrl)
{
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString();
    QByteArray text;
    for (const QString& line : m_lines)
        text += line.toUtf8() + '\n';
    QString cause;
    if (saveWholeFile(path, text, cause) == SaveResult::Saved) {
        // An earlier failure's reason must not outlast a save that worked.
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
