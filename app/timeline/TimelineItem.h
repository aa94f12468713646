// The timeline view: every channel a row, every used step a bar from its
// switch-on to its switch-off, zoomed with the wheel and panned by dragging;
// during a run a now-line and the switches the run carried out.
#pragma once

#include "TimelineLayout.h"
#include "TimelinePainter.h"

#include <QQuickPaintedItem>
#include <QUrl>
#include <QVariantList>

class TimelineItem : public QQuickPaintedItem {
    Q_OBJECT
    // The editor's list as JSON text (see TimelineSource.h), as last set;
    // updateStep changes the timeline without it.
    Q_PROPERTY(QString sequencesJson READ sequencesJson WRITE setSequencesJson NOTIFY layoutChanged)
    Q_PROPERTY(int channelCount READ channelCount WRITE setChannelCount NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList channelColors READ channelColors WRITE setChannelColors NOTIFY
                   channelColorsChanged)
    Q_PROPERTY(double viewStartMs READ viewStartMs NOTIFY viewChanged)
    Q_PROPERTY(double viewSpanMs READ viewSpanMs NOTIFY viewChanged)
    Q_PROPERTY(double lengthMs READ lengthMs NOTIFY layoutChanged)
    // The board's channels, and one more when a step is on a channel it lacks.
    Q_PROPERTY(int rowCount READ rowCount NOTIFY layoutChanged)
    // Below 0: no now-line.
    Q_PROPERTY(double nowMs READ nowMs WRITE setNowMs NOTIFY nowMsChanged)
    Q_PROPERTY(int markCount READ markCount NOTIFY marksChanged)
    Q_PROPERTY(QString hoverText READ hoverText NOTIFY hoverChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
public:
    explicit TimelineItem(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    QString sequencesJson() const { return m_sequencesJson; }
    void setSequencesJson(const QString& json);
    int channelCount() const { return m_channelCount; }
    void setChannelCount(int count);
    QVariantList channelColors() const { return m_channelColors; }
    void setChannelColors(const QVariantList& colors);
    double viewStartMs() const { return m_viewStartMs; }
    double viewSpanMs() const { return m_viewSpanMs; }
    double lengthMs() const { return double(m_layout.lengthMs); }
    int rowCount() const { return m_layout.rowCount(); }
    double nowMs() const { return m_nowMs; }
    void setNowMs(double ms);
    int markCount() const { return int(m_marks.size()); }
    QString hoverText() const { return m_hoverText; }
    QString lastError() const { return m_lastError; }

    // Shows the whole pass.
    Q_INVOKABLE void fitAll();
    // One step edited in place, times in seconds.
    Q_INVOKABLE void updateStep(int sequence, int step, int channel, bool use, double value,
                                double runSeconds, double waitSeconds);
    // Keeps the span, moves the start.
    Q_INVOKABLE void showFrom(double startMs);
    Q_INVOKABLE void zoomAt(double x, double factor);
    Q_INVOKABLE double xForMs(double ms) const;
    // In item coordinates; empty when the step has no bar.
    Q_INVOKABLE QRectF barRect(int sequence, int step) const;
    // A switch of step `step` of sequence `sequence` in the current pass, at
    // its planned time plus its lateness.
    Q_INVOKABLE void markSwitch(int sequence, int step, bool on, double latenessMs, bool failed,
                                const QString& reason);
    Q_INVOKABLE void clearMarks();
    // The marks as drawn: {sequence, step, on, atMs, latenessMs, failed, reason}.
    Q_INVOKABLE QVariantList marks() const;
    // The picture as shown, as a PNG of the item's size, saved as a whole.
    Q_INVOKABLE bool exportImage(const QUrl& file);

signals:
    void layoutChanged();
    void channelColorsChanged();
    void viewChanged();
    void nowMsChanged();
    void marksChanged();
    void hoverChanged();
    void lastErrorChanged();
    void barClicked(int sequence, int step);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    TimelineGeometry geometry() const;
    // The device pixel column the now-line is drawn in.
    double nowLinePixel() const;
    TimelineStyle style() const;
    void relayout();
    // Parses and lays out the text on a pool thread; the newest text wins.
    void layoutInBackground(const QString& json);
    void applyLayout(quint64 generation, const SequenceList& sequences,
                     const TimelineLayout& layout);
    void setView(double startMs, double spanMs);
    const TimelineBar* barAt(const QPointF& point) const;
    const TimelineMark* markAt(const QPointF& point) const;
    QString describe(const TimelineBar& bar) const;
    QString describe(const TimelineMark& mark) const;
    void setHoverText(const QString& text);
    void markReports();

    QString m_sequencesJson;
    SequenceList m_sequences;
    quint64 m_layoutGeneration = 0;
    bool m_layoutPending = false;
    // Step edits made while a layout is being made, applied once it is in.
    struct StepEdit {
        int sequence;
        int step;
        SeqChannelItem item;
    };
    std::vector<StepEdit> m_editsWhilePending;
    int m_channelCount = 8;
    QVariantList m_channelColors;
    TimelineLayout m_layout;
    // The run's reports as they came, and their marks on the current layout;
    // a report that comes before its layout is marked once the layout is in.
    struct SwitchReport {
        int sequence;
        int step;
        bool on;
        double latenessMs;
        bool failed;
        QString reason;
    };
    std::vector<SwitchReport> m_reports;
    std::vector<TimelineMark> m_marks;
    double m_viewStartMs = 0.0;
    double m_viewSpanMs = 1000.0;
    double m_nowMs = -1.0;
    bool m_fitted = true;
    QPointF m_pressAt;
    double m_pressStartMs = 0.0;
    bool m_dragging = false;
    QString m_hoverText;
    QString m_lastError;
};
