// What the control socket reports about sequence runs: whether one is
// going, which sequence, the progress, and the run-log lines as they come.
#pragma once

#include "ControlObjects.h"
#include "RunEnd.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class RunWatch : public QObject {
    Q_OBJECT
public:
    explicit RunWatch(const ControlObjects& objects, QObject* parent = nullptr);

    bool running() const { return m_sequenceIndex >= 0; }
    // The sequence.state result.
    QJsonObject stateJson() const;
    // Run ends heard so far, and the last one, so that a start can tell its
    // own refusal.
    int endCount() const { return m_endCount; }
    const RunEnd& lastEnd() const { return m_lastEnd; }

signals:
    void progressed(QJsonObject state);
    void logLine(QString line);
    // The sequence.finished params: {"reason", "detail", "switched_off"}.
    void finished(QJsonObject end);

private:
    sequenceThread& m_sequencer;
    int m_sequenceIndex = -1;
    int m_progress = 0;
    int m_endCount = 0;
    RunEnd m_lastEnd;
};

QJsonObject runEndJson(const RunEnd& end);

// The name of sequence `index` of the sequencer's store; empty when none.
QString sequenceNameOf(sequenceThread& sequencer, int index);
