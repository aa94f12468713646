// Draws a timeline with any painter, so that the window's item and an
// exported image are the same picture.
#pragma once

#include "TimelineLayout.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QVector>

// A switch the run carried out (or failed), at its actual time.
struct TimelineMark {
    int sequence = 0;
    int step = 0;
    bool on = true;
    int row = 0;
    double atMs = 0.0;
    double latenessMs = 0.0;
    bool failed = false;
    QString reason;
};

// Where things are: a label column, a strip of sequence names on top, the
// channel rows, and the time axis below.
class TimelineGeometry {
public:
    TimelineGeometry(const QRectF& bounds, int rows, double startMs, double spanMs);

    double xForMs(double ms) const;
    double msForX(double x) const;
    QRectF rowRect(int row) const;
    // -1 outside the rows.
    int rowAt(double y) const;
    QRectF barRect(const TimelineBar& bar) const;
    const QRectF& plot() const { return m_plot; }
    const QRectF& bounds() const { return m_bounds; }

    static constexpr double LabelWidthPx = 84.0;
    static constexpr double NameStripPx = 18.0;
    static constexpr double AxisPx = 20.0;

private:
    QRectF m_bounds;
    QRectF m_plot;
    int m_rows;
    double m_startMs;
    double m_spanMs;
};

struct TimelineStyle {
    QVector<QColor> channelColors;
    QStringList rowLabels;
    QColor background = QColor("#1C1C1C");
    QColor text = Qt::white;
};

// How late a carried-out switch was, as its mark's colour.
QColor latenessColor(double latenessMs, bool failed);

void paintTimeline(QPainter& painter, const TimelineGeometry& geometry,
                   const TimelineLayout& layout, const std::vector<TimelineMark>& marks,
                   const TimelineStyle& style, double nowMs);
