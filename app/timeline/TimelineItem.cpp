/*
 * Turns the editor's JSON into a laid-out timeline, draws it through paintTimeline and answers
 * wheel, drag, click and hover on it. New text is parsed and laid out on a pool thread, and
 * applyLayout takes the result in on the application's thread; single-step edits and channel-count
 * changes are laid out directly unless such a job is pending. The view (start and span) and the
 * marks are kept apart from the layout, so both outlive a new one. Painting and hit tests build
 * their geometry from the same view, which keeps what is clicked in step with what is drawn.
 */
#include "TimelineItem.h"

#include "TimelineSource.h"
#include "WholeFileSave.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// The shortest span zoomAt allows; setView itself sets no limit.
constexpr double MinSpanMs = 10.0;
// Horizontal travel below this leaves a press a click.
constexpr double ClickSlopPx = 4.0;
constexpr double WheelStepFactor = 1.25;
// The span shown before there is anything to show.
constexpr double EmptySpanMs = 10000.0;

QPointF positionOf(const QMouseEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->localPos();
#endif
}

QPointF positionOf(const QHoverEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->posF();
#endif
}

QString seconds(double ms)
{
    return QString::number(ms / 1000.0, 'f', 3);
}

} // namespace

TimelineItem::TimelineItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    // Qt Quick items get no hover events by default; without this the hover text would never
    // change.
    setAcceptHoverEvents(true);
    setAntialiasing(true);
    // Drawn at the item's pixel size: sampled as it is, a thin mark keeps its colour.
    setSmooth(false);
}

void TimelineItem::paint(QPainter* painter)
{
    paintTimeline(*painter, geometry(), m_layout, m_marks, style(), m_nowMs);
}

void TimelineItem::setSequencesJson(const QString& json)
{
    // Compared with the text last set, not with the steps as updateStep has changed them since:
    // setting the same text again does not undo those edits.
    if (json == m_sequencesJson)
        return;
    m_sequencesJson = json;
    layoutInBackground(json);
}

void TimelineItem::setChannelCount(int count)
{
    if (count == m_channelCount)
        return;
    m_channelCount = count;
    // A running job was started with the old count, so it is started anew. Otherwise the steps in
    // memory are laid out again, which keeps edits the JSON text does not have.
    if (m_layoutPending)
        layoutInBackground(m_sequencesJson);
    else
        relayout();
}

void TimelineItem::setChannelColors(const QVariantList& colors)
{
    m_channelColors = colors;
    emit channelColorsChanged();
    update();
}

// When the time leaves the view, the view jumps so that the line stands a tenth in: at 1200 ms
// with 0 to 1000 shown, the view becomes 1100 to 2100. m_fitted stays as it was, so a fitted view
// is fitted again by the next layout.
void TimelineItem::setNowMs(double ms)
{
    if (ms == m_nowMs)
        return;
    // Taken before m_nowMs changes, because nowLinePixel reads it; -1 stands for no line.
    const double drawnAtPx = m_nowMs >= 0 ? nowLinePixel() : -1.0;
    m_nowMs = ms;
    // The now-line stays in view while the run moves on.
    if (ms >= 0 && (ms < m_viewStartMs || ms > m_viewStartMs + m_viewSpanMs))
        setView(ms - m_viewSpanMs * 0.1, m_viewSpanMs);
    emit nowMsChanged();
    // In a long step the line moves by far less than a pixel a tick: drawing
    // the whole timeline again for it kept a core busy while a run waited.
    if ((ms >= 0 ? nowLinePixel() : -1.0) != drawnAtPx)
        update();
}

double TimelineItem::nowLinePixel() const
{
    // Without a window the ratio is 1. At a ratio of 2, an x of 100.3 falls in device column 201.
    const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return std::round(xForMs(m_nowMs) * ratio);
}

void TimelineItem::fitAll()
{
    // Remembered so that later layouts are fitted too, until the user zooms, drags or showFrom is
    // called.
    m_fitted = true;
    // Leaves 2 % of room after the end: a pass of 5000 ms is shown in 5100 ms.
    setView(0.0, m_layout.lengthMs > 0 ? double(m_layout.lengthMs) * 1.02 : EmptySpanMs);
}

void TimelineItem::updateStep(int sequence, int step, int channel, bool use, double value,
                              double runSeconds, double waitSeconds)
{
    SeqChannelItem item;
    item.channel = channel;
    item.bUse = use;
    item.value = float(value);
    item.runTimeMs = secondsToMs(runSeconds);
    item.waitTimeMs = secondsToMs(waitSeconds);
    // The steps in memory are about to be replaced, so the edit waits and applyLayout sends it
    // through here again. Its indices are checked only then, against the new steps.
    if (m_layoutPending) {
        m_editsWhilePending.push_back({sequence, step, item});
        return;
    }
    if (sequence < 0 || sequence >= m_sequences.size() || step < 0
        || step >= m_sequences.at(sequence).size())
        return;
    // The edit carries no name, and the whole item is replaced below, so the name is taken over
    // from the old step.
    item.seqName = m_sequences.at(sequence).at(step).seqName;
    m_sequences[sequence][step] = item;
    relayout();
}

void TimelineItem::showFrom(double startMs)
{
    m_fitted = false;
    setView(startMs, m_viewSpanMs);
}

// Zooms in for a factor above 1 and keeps the time under x where it is. With 0 to 1000 ms shown
// and x a quarter into the plot, factor 2 gives a span of 500 and a start of 250 - 0.25 × 500 =
// 125 ms.
void TimelineItem::zoomAt(double x, double factor)
{
    if (factor <= 0)
        return;
    const TimelineGeometry current = geometry();
    const double anchorMs = current.msForX(x);
    const double span = std::max(MinSpanMs, m_viewSpanMs / factor);
    // The lower bound of 1 avoids a division by zero when the item leaves the plot no width.
    const double share = (x - current.plot().left()) / std::max(current.plot().width(), 1.0);
    m_fitted = false;
    setView(anchorMs - share * span, span);
}

double TimelineItem::xForMs(double ms) const
{
    return geometry().xForMs(ms);
}

QRectF TimelineItem::barRect(int sequence, int step) const
{
    for (const TimelineBar& bar : m_layout.bars) {
        if (bar.sequence == sequence && bar.step == step)
            return geometry().barRect(bar);
    }
    return QRectF();
}

// Stores the report and rebuilds the marks from all reports, so that a later layout can place them
// anew.
void TimelineItem::markSwitch(int sequence, int step, bool on, double latenessMs, bool failed,
                              const QString& reason)
{
    m_reports.push_back({sequence, step, on, latenessMs, failed, reason});
    markReports();
}

// A report whose step has no bar gets no mark but is kept for the next layout.
void TimelineItem::markReports()
{
    m_marks.clear();
    for (const SwitchReport& report : m_reports) {
        for (const TimelineBar& bar : m_layout.bars) {
            if (bar.sequence != report.sequence || bar.step != report.step)
                continue;
            // A switch is never drawn before its planned time: planned at 1000 ms, 12.5 ms late
            // stands at 1012.5, while -3 ms stands at 1000 and still reports -3.
            const double plannedMs = double(report.on ? bar.onMs : bar.offMs);
            m_marks.push_back({report.sequence, report.step, report.on, bar.row,
                               plannedMs + std::max(0.0, report.latenessMs), report.latenessMs,
                               report.failed, report.reason});
            break;
        }
    }
    emit marksChanged();
    update();
}

void TimelineItem::clearMarks()
{
    m_reports.clear();
    markReports();
}

QVariantList TimelineItem::marks() const
{
    QVariantList list;
    for (const TimelineMark& mark : m_marks)
        list.append(QVariantMap{{"sequence", mark.sequence},
                                {"step", mark.step},
                                {"on", mark.on},
                                {"atMs", mark.atMs},
                                {"latenessMs", mark.latenessMs},
                                {"failed", mark.failed},
                                {"reason", mark.reason}});
    return list;
}

bool TimelineItem::exportImage(const QUrl& file)
{
    // A URL that is no local file is taken as a path in plain text. Only a name without a suffix
    // gets .png; the content is PNG under any name.
    QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    const QSize size(std::max(1, int(width())), std::max(1, int(height())));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Laid out for the image's whole-pixel size instead of the item's own, which may be
        // fractional.
        paintTimeline(painter,
                      TimelineGeometry(QRectF(QPointF(0, 0), QSizeF(size)), m_layout.rowCount(),
                                       m_viewStartMs, m_viewSpanMs),
                      m_layout, m_marks, style(), m_nowMs);
    }
    // Encoded in memory first, so that saveWholeFile gets the complete file at once.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QString cause;
    const SaveResult result = saveWholeFile(path, png, cause);
    m_lastError = result == SaveResult::Saved
        ? QString()
        : tr("导出失败：无法写入文件 %1：%2").arg(path, cause);
    emit lastErrorChanged();
    return result == SaveResult::Saved;
}

void TimelineItem::wheelEvent(QWheelEvent* event)
{
    // Qt gives 120 for one notch of a common wheel. A delta of 240 zooms by 1.25² = 1.5625, -120
    // by 0.8; less than a whole notch gives 0, and the event is left to the items beneath.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    zoomAt(event->position().x(), std::pow(WheelStepFactor, notches));
    event->accept();
}

void TimelineItem::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = positionOf(event);
    // Moves are reckoned from the view at the press, not from the last move, so rounding does not
    // add up during a drag.
    m_pressStartMs = m_viewStartMs;
    m_dragging = false;
    event->accept();
}

void TimelineItem::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = positionOf(event);
    // Once a drag has begun the slop no longer counts, so the view also follows the pointer back
    // to where it was pressed.
    if (!m_dragging && std::abs(at.x() - m_pressAt.x()) < ClickSlopPx)
        return;
    m_dragging = true;
    const double msPerPx = m_viewSpanMs / std::max(geometry().plot().width(), 1.0);
    m_fitted = false;
    // Dragging right shows earlier times: at 2 ms per pixel, 50 px to the right move the start
    // back by 100 ms. The start may go below 0.
    setView(m_pressStartMs - (at.x() - m_pressAt.x()) * msPerPx, m_viewSpanMs);
}

void TimelineItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        if (const TimelineBar* bar = barAt(positionOf(event)))
            emit barClicked(bar->sequence, bar->step);
    }
    m_dragging = false;
}

void TimelineItem::hoverMoveEvent(QHoverEvent* event)
{
    const QPointF at = positionOf(event);
    // Marks come first, since a mark within a bar could otherwise not be reached.
    if (const TimelineMark* mark = markAt(at))
        setHoverText(describe(*mark));
    else if (const TimelineBar* bar = barAt(at))
        setHoverText(describe(*bar));
    else
        setHoverText(QString());
}

void TimelineItem::hoverLeaveEvent(QHoverEvent*)
{
    setHoverText(QString());
}

TimelineGeometry TimelineItem::geometry() const
{
    return TimelineGeometry(QRectF(0, 0, width(), height()), m_layout.rowCount(), m_viewStartMs,
                            m_viewSpanMs);
}

TimelineStyle TimelineItem::style() const
{
    TimelineStyle style;
    for (const QVariant& color : m_channelColors)
        style.channelColors.append(QColor(color.toString()));
    // Labels are added in row order: channel 1 is row 0, and the row for channels the board lacks
    // comes last.
    for (int channel = 1; channel <= m_layout.channels; ++channel)
        style.rowLabels << tr("通道 %1").arg(channel);
    if (m_layout.hasForeignRow)
        style.rowLabels << tr("板卡无此通道");
    return style;
}

void TimelineItem::relayout()
{
    // Passes the current generation, so applyLayout accepts it. Callers come here only while no
    // background layout is pending.
    applyLayout(m_layoutGeneration, m_sequences, layoutTimeline(m_sequences, m_channelCount));
}

// Each call raises the generation, which makes earlier jobs stale. Waiting edits are dropped
// because they belonged to the text now replaced. The job works on copies and does not touch the
// item's members.
void TimelineItem::layoutInBackground(const QString& json)
{
    const quint64 generation = ++m_layoutGeneration;
    m_layoutPending = true;
    m_editsWhilePending.clear();
    const int channels = m_channelCount;
    QPointer<TimelineItem> item(this);
    QThreadPool::globalInstance()->start(QRunnable::create([item, generation, channels, json] {
        SequenceList sequences = sequencesFromEditorJson(json.toUtf8());
        TimelineLayout layout = layoutTimeline(sequences, channels);
        // Queued to the application object, which does not depend on the item still existing; the
        // item is tested only once the call runs on that object's thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [item, generation, sequences = std::move(sequences), layout = std::move(layout)] {
                if (item)
                    item->applyLayout(generation, sequences, layout);
            },
            Qt::QueuedConnection);
    }));
}

void TimelineItem::applyLayout(quint64 generation, const SequenceList& sequences,
                               const TimelineLayout& layout)
{
    // If jobs 4 and 5 are under way, the result of 4 is dropped whenever it arrives, and the
    // layout stays pending until 5 is in.
    if (generation != m_layoutGeneration)
        return;
    m_sequences = sequences;
    m_layout = layout;
    // The marks hold times and rows of the old bars, so they are rebuilt with the new ones.
    markReports();
    if (m_layoutPending) {
        // Cleared before the edits are replayed, or updateStep would only queue them again. Each
        // replayed edit comes back into this method through relayout, which then finds nothing
        // pending.
        m_layoutPending = false;
        const std::vector<StepEdit> edits = std::move(m_editsWhilePending);
        m_editsWhilePending.clear();
        for (const StepEdit& edit : edits)
            updateStep(edit.sequence, edit.step, edit.item.channel, edit.item.bUse,
                       double(edit.item.value), double(edit.item.runTimeMs) / 1000.0,
                       double(edit.item.waitTimeMs) / 1000.0);
    }
    emit layoutChanged();
    // After the replay, so that the fit uses the length with the edits in it.
    if (m_fitted)
        fitAll();
    update();
}

void TimelineItem::setView(double startMs, double spanMs)
{
    if (startMs == m_viewStartMs && spanMs == m_viewSpanMs)
        return;
    m_viewStartMs = startMs;
    m_viewSpanMs = spanMs;
    emit viewChanged();
    update();
}

// The pointer leads into m_layout.bars and holds only until the next layout. Where bars overlap,
// the first in the list wins. The label column is left out, as a bar panned to the left may reach
// beneath it.
const TimelineBar* TimelineItem::barAt(const QPointF& point) const
{
    const TimelineGeometry current = geometry();
    const int row = current.rowAt(point.y());
    if (row < 0 || point.x() < current.plot().left())
        return nullptr;
    // The whole row's height picks a bar, however low its intensity.
    for (const TimelineBar& bar : m_layout.bars) {
        if (bar.row != row)
            continue;
        const QRectF rect = current.barRect(bar);
        if (point.x() >= rect.left() && point.x() <= rect.right())
            return &bar;
    }
    return nullptr;
}

// A mark is thin, so it is hit within 3 px on either side. The pointer holds until markReports
// runs again.
const TimelineMark* TimelineItem::markAt(const QPointF& point) const
{
    const TimelineGeometry current = geometry();
    const int row = current.rowAt(point.y());
    for (const TimelineMark& mark : m_marks) {
        if (mark.row == row && std::abs(current.xForMs(mark.atMs) - point.x()) <= 3.0)
            return &mark;
    }
    return nullptr;
}

// Needs an entry in m_layout.sequences for the bar's sequence index; at() throws otherwise. Steps
// count from 0 in the code and from 1 in the text.
QString TimelineItem::describe(const TimelineBar& bar) const
{
    const QString name = m_layout.sequences.at(std::size_t(bar.sequence)).name;
    return tr("序列“%1”第 %2 步：通道 %3，光强 %4%，%5 s 开，%6 s 关")
        .arg(name)
        .arg(bar.step + 1)
        .arg(bar.channel)
        .arg(QString::number(double(bar.intensity), 'f', 1), seconds(double(bar.onMs)),
             seconds(double(bar.offMs)));
}

QString TimelineItem::describe(const TimelineMark& mark) const
{
    const QString name = m_layout.sequences.at(std::size_t(mark.sequence)).name;
    const QString which = mark.on ? tr("开") : tr("关");
    // A failed switch shows its reason in place of a time and lateness.
    if (mark.failed)
        return tr("序列“%1”第 %2 步%3失败：%4")
            .arg(name)
            .arg(mark.step + 1)
            .arg(which, mark.reason);
    return tr("序列“%1”第 %2 步%3：%4 s，晚 %5 ms")
        .arg(name)
        .arg(mark.step + 1)
        .arg(which, seconds(mark.atMs), QString::number(mark.latenessMs, 'f', 1));
}

void TimelineItem::setHoverText(const QString& text)
{
    // Hover events come with each small pointer move; the signal goes out only when the text
    // differs.
    if (text == m_hoverText)
        return;
    m_hoverText = text;
    emit hoverChanged();
}
