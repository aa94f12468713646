/*
 * Maps time and rows to pixels and paints a laid-out pass in layers. paintTimeline is the way in:
 * background, row bands, sequence names, bars, marks, now-line and axis, each over the ones
 * before. The helpers take their positions from one shared TimelineGeometry, which has to be built
 * with the layout's rowCount(); with another count, rows fall outside the plot or leave part of it
 * empty.
 */
#include "TimelinePainter.h"

#include "TimelineAxis.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

constexpr double MinTickGapPx = 90.0;
constexpr double MinBarHeightPx = 3.0;
constexpr double NowLineWidthPx = 2.0;
constexpr double MarkHalfWidthPx = 3.5;
constexpr double MarkPenPx = 3.0;
constexpr double MinLabelPx = 7.0;
constexpr double MaxLabelPx = 13.0;

QColor rowColor(const TimelineStyle& style, int row)
{
    // An empty list must not reach the modulo below, which would divide by zero. Otherwise the
    // colours repeat: with 8 of them, row 9 takes the one at index 1.
    if (style.channelColors.isEmpty())
        return QColor("#00BFFF");
    return style.channelColors.at(row % style.channelColors.size());
}

void paintRows(QPainter& painter, const TimelineGeometry& geometry, const TimelineLayout& layout,
               const TimelineStyle& style)
{
    // Labels as large as a row allows; rows too low for any stay unnamed.
    const double rowHeight = geometry.rowRect(0).height();
    QFont font = painter.font();
    font.setPixelSize(int(std::clamp(rowHeight - 1, MinLabelPx, MaxLabelPx)));
    // The label font must not reach paintSequences, which measures and draws with the painter's
    // current font.
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (int row = 0; row < layout.rowCount(); ++row) {
        const QRectF rect = geometry.rowRect(row);
        const QRectF band(geometry.plot().left(), rect.top(), geometry.plot().width(),
                          rect.height());
        painter.fillRect(band, row % 2 ? QColor(255, 255, 255, 10) : QColor(255, 255, 255, 22));
        if (layout.isForeignRow(row))
            painter.fillRect(band, QBrush(QColor(255, 80, 80, 60), Qt::BDiagPattern));
        if (rowHeight < MinLabelPx)
            continue;
        painter.setPen(layout.isForeignRow(row) ? QColor("#FF6060") : rowColor(style, row));
        const QString label = row < style.rowLabels.size() ? style.rowLabels.at(row) : QString();
        painter.drawText(
            QRectF(geometry.bounds().left() + 4, rect.top(), TimelineGeometry::LabelWidthPx - 8,
                   rect.height()),
            Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(label, Qt::ElideRight, TimelineGeometry::LabelWidthPx - 8));
    }
    painter.restore();
}

void paintSequences(QPainter& painter, const TimelineGeometry& geometry,
                    const TimelineLayout& layout, const TimelineStyle& style)
{
    const QFontMetricsF metrics(painter.font());
    const QRectF& plot = geometry.plot();
    for (const TimelineSpan& span : layout.sequences) {
        const double left = geometry.xForMs(double(span.startMs));
        const double right = geometry.xForMs(double(span.startMs + span.lengthMs));
        if (right < plot.left() || left > plot.right())
            continue;
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1, Qt::DashLine));
        painter.drawLine(QPointF(left, geometry.bounds().top()), QPointF(left, plot.bottom()));
        // The name starts at the visible part of the span, so it stays readable when the
        // sequence's start is scrolled out on the left.
        const double textLeft = std::max(left, plot.left()) + 3;
        const double textWidth = std::min(right, plot.right()) - textLeft - 3;
        if (textWidth > 8) {
            painter.setPen(style.text);
            painter.drawText(
                QRectF(textLeft, geometry.bounds().top(), textWidth, TimelineGeometry::NameStripPx),
                Qt::AlignVCenter | Qt::AlignLeft,
                metrics.elidedText(span.name, Qt::ElideRight, textWidth));
        }
    }
}

void paintBars(QPainter& painter, const TimelineGeometry& geometry, const TimelineLayout& layout,
               const TimelineStyle& style)
{
    const QRectF& plot = geometry.plot();
    for (const TimelineBar& bar : layout.bars) {
        QRectF rect = geometry.barRect(bar);
        if (rect.right() < plot.left() || rect.left() > plot.right())
            continue;
        // Cuts a bar to the plot plus one pixel each side: deep zoom can make it far wider than
        // the view, and the cut edges fall outside the clip set in paintTimeline.
        rect =
            rect.intersected(QRectF(plot.left() - 1, rect.top(), plot.width() + 2, rect.height()));
        const QColor color =
            layout.isForeignRow(bar.row) ? QColor("#FF6060") : rowColor(style, bar.row);
        if (layout.isForeignRow(bar.row))
            painter.fillRect(rect, QBrush(color, Qt::DiagCrossPattern));
        else
            painter.fillRect(rect, color);
    }
}

void paintMarks(QPainter& painter, const TimelineGeometry& geometry,
                const std::vector<TimelineMark>& marks)
{
    for (const TimelineMark& mark : marks) {
        const double x = geometry.xForMs(mark.atMs);
        if (x < geometry.plot().left() || x > geometry.plot().right())
            continue;
        const QRectF row = geometry.rowRect(mark.row);
        const QColor color = latenessColor(mark.latenessMs, mark.failed);
        painter.setPen(QPen(color, MarkPenPx));
        if (mark.failed) {
            const double half = std::min(row.height() / 3, 6.0);
            const QPointF centre(x, row.center().y());
            painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
            painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
        } else {
            painter.drawLine(QPointF(x, row.top()), QPointF(x, row.bottom()));
            painter.fillRect(QRectF(x - MarkHalfWidthPx, mark.on ? row.top() : row.bottom() - 3,
                                    2 * MarkHalfWidthPx, 3),
                             color);
        }
    }
}

void paintAxis(QPainter& painter, const TimelineGeometry& geometry, double startMs, double spanMs,
               const TimelineStyle& style)
{
    const QRectF& plot = geometry.plot();
    painter.setPen(QColor(255, 255, 255, 120));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (const TimelineTick& tick : axisTicks(startMs, spanMs, plot.width(), MinTickGapPx)) {
        const double x = geometry.xForMs(double(tick.atMs));
        painter.setPen(QColor(255, 255, 255, 40));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(style.text);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        // Centred on its tick, but never past the view's right edge.
        const double left =
            std::min(x - MinTickGapPx / 2, geometry.bounds().right() - MinTickGapPx);
        // A label pushed left by the edge is aligned right to stay near its tick. With the edge at
        // 800 and a tick at 790, left is 710 and the centre 755, so the text ends at 800.
        const double labelCentre = left + MinTickGapPx / 2;
        painter.drawText(
            QRectF(left, plot.bottom() + 4, MinTickGapPx, TimelineGeometry::AxisPx - 4),
            (labelCentre < x ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignTop, tick.label);
    }
}

} // namespace

// Takes the label column, name strip and axis off the bounds: 884 by 238 px leaves a plot of 800
// by 200. At least one row and a span above zero are forced, since both are divisors later.
TimelineGeometry::TimelineGeometry(const QRectF& bounds, int rows, double startMs, double spanMs)
    : m_bounds(bounds),
      m_plot(bounds.adjusted(LabelWidthPx, NameStripPx, 0, -AxisPx)),
      m_rows(std::max(rows, 1)),
      m_startMs(startMs),
      m_spanMs(spanMs > 0 ? spanMs : 1.0)
{
}

double TimelineGeometry::xForMs(double ms) const
{
    // With the plot's left at 84, its width 800 and 4000 ms shown from 1000 ms on, 2000 ms lies at
    // 84 + 1000 * 800 / 4000 = 284. Times outside the view give positions outside the plot.
    return m_plot.left() + (ms - m_startMs) * m_plot.width() / m_spanMs;
}

double TimelineGeometry::msForX(double x) const
{
    // The inverse of xForMs; the lower bound of 1 px avoids a division by zero when the bounds
    // leave no width for a plot.
    return m_startMs + (x - m_plot.left()) * m_spanMs / std::max(m_plot.width(), 1.0);
}

QRectF TimelineGeometry::rowRect(int row) const
{
    const double height = m_plot.height() / m_rows;
    return QRectF(m_bounds.left(), m_plot.top() + row * height, m_bounds.width(), height);
}

int TimelineGeometry::rowAt(double y) const
{
    // The bottom edge is outside, and a plot of no height returns here, before the division by its
    // row height.
    if (y < m_plot.top() || y >= m_plot.bottom())
        return -1;
    return std::min(m_rows - 1, int((y - m_plot.top()) / (m_plot.height() / m_rows)));
}

QRectF TimelineGeometry::barRect(const TimelineBar& bar) const
{
    const QRectF row = rowRect(bar.row);
    // The bar's height tells its intensity; a step at 0 % still shows.
    const double share = 0.35 + 0.5 * std::clamp(double(bar.intensity), 0.0, 100.0) / 100.0;
    // The share runs from 0.35 to 0.85. At 50 % it is 0.6, so a 25 px row gives a bar of 15 px,
    // standing 2 px above the row's bottom.
    const double height = std::max(MinBarHeightPx, row.height() * share);
    const double left = xForMs(double(bar.onMs));
    // A bar without length, or shorter than a pixel at this zoom, still gets one pixel.
    const double right = std::max(left + 1.0, xForMs(double(bar.offMs)));
    return QRectF(left, row.bottom() - row.height() * 0.08 - height, right - left, height);
}

QColor latenessColor(double latenessMs, bool failed)
{
    // The limits themselves belong to the milder colour: 10 ms is amber, 1 ms green. A switch
    // ahead of its time has negative lateness and is green, unless it failed.
    if (failed || latenessMs > 10.0)
        return QColor("#FF3030");
    if (latenessMs > 1.0)
        return QColor("#FFB000");
    return QColor("#30E030");
}

void paintTimeline(QPainter& painter, const TimelineGeometry& geometry,
                   const TimelineLayout& layout, const std::vector<TimelineMark>& marks,
                   const TimelineStyle& style, double nowMs)
{
    painter.fillRect(geometry.bounds(), style.background);
    // Start and span are read back from the geometry, so that the axis uses the same scale as the
    // bars.
    const double startMs = geometry.msForX(geometry.plot().left());
    const double spanMs = geometry.msForX(geometry.plot().right()) - startMs;
    paintRows(painter, geometry, layout, style);
    painter.save();
    // The clip keeps the name strip but not the label column or the axis, so rows are painted
    // before it and the axis after restore().
    painter.setClipRect(geometry.plot().adjusted(0, -TimelineGeometry::NameStripPx, 0, 0));
    paintSequences(painter, geometry, layout, style);
    paintBars(painter, geometry, layout, style);
    paintMarks(painter, geometry, marks);
    if (nowMs >= 0) {
        const double x = geometry.xForMs(nowMs);
        painter.setPen(QPen(QColor("#FF4040"), NowLineWidthPx));
        painter.drawLine(QPointF(x, geometry.plot().top()), QPointF(x, geometry.plot().bottom()));
    }
    painter.restore();
    paintAxis(painter, geometry, startMs, spanMs, style);
}
