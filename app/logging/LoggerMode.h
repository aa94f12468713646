// The run log of the sequence area: one row per line, oldest first, every
// line for the export; the window's list shows its newest lines (view).
// Used on the GUI thread only; lines from other threads arrive queued.
#pragma once

#include "LineListModel.h"
#include "RunLogView.h"

#include <QUrl>

class LoggerMode : public LineListModel {
    Q_OBJECT
    Q_PROPERTY(QObject* view READ view CONSTANT)
public:
    static constexpr int logRole = 271;
    // A sequence looping for days must not grow the list without bound.
    static constexpr int maxLines = 100000;

    explicit LoggerMode(QObject* parent = nullptr);

    RunLogView* view() { return &m_view; }

public slots:
    void slotRefreshLog(const QString& log);

public:
    Q_INVOKABLE void clearLog();
    // The lines as UTF-8 text, one per line, saved as a whole; false with
    // the reason in lastFileError() when it can't be saved.
    Q_INVOKABLE bool writeLogFile(const QUrl& fileUrl);
    Q_INVOKABLE QString lastFileError() const;

private:
    void dropOldestLine();

    RunLogView m_view{logRole, this};
    QString m_lastFileError;
};
