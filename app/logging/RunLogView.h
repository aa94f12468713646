// What the run log's list in the window shows: the newest maxLines lines,
// oldest first. Lines added while the GUI thread is busy go in together, in
// one insertion at its next turn, so that a fast run's lines cost the view
// one change per frame rather than one per line; the run log itself keeps
// every line for its export.
#pragma once

#include "LineListModel.h"

#include <QStringList>

class RunLogView : public LineListModel {
    Q_OBJECT
public:
    static constexpr int maxLines = 2000;

    explicit RunLogView(int lineRole, QObject* parent = nullptr);

    void append(const QString& line);
    void clear();
    // Shows the lines that wait now.
    void showWaiting();

signals:
    // New lines are shown, after the rows' own signals, so that a view that
    // follows the newest line has them already.
    void linesShown();

private:
    QStringList m_waiting;
};
