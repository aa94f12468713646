/*
 * Listens to the sequencer and the run log and passes on what they tell as JSON objects and text
 * lines. Index and progress signals update the stored state, from which a fresh snapshot is built
 * and sent; a run's end is stored, counted and sent on its own.
 */
#include "RunWatch.h"

#include "LoggerMode.h"
#include "SequenceThread.h"

#include <QJsonArray>

// The sequencer must not be null and must outlive this object, which keeps a reference to it.
RunWatch::RunWatch(const ControlObjects& objects, QObject* parent)
    : QObject(parent),
      m_sequencer(*objects.sequencer)
{
    connect(&m_sequencer, &sequenceThread::sigCurrentSeqIndex, this, [this](int index) {
        m_sequenceIndex = index;
        emit progressed(stateJson());
    });
    connect(&m_sequencer, &sequenceThread::sigUpdateProgress, this, [this](int progress) {
        m_progress = progress;
        emit progressed(stateJson());
    });
    connect(&m_sequencer, &sequenceThread::sigRunEnded, this, [this](const RunEnd& end) {
        // Stored and counted before the signal goes out, so a directly connected slot that asks
        // for lastEnd or endCount finds this end.
        m_lastEnd = end;
        ++m_endCount;
        emit finished(runEndJson(end));
    });
    // The run log the window shows is the one the socket sends.
    LoggerMode* runLog = objects.runLog;
    if (!runLog)
        return;
    connect(runLog, &LoggerMode::rowsInserted, this,
            [this, runLog](const QModelIndex&, int first, int last) {
                // The last row is included: an insert of rows 4 to 6 sends three lines.
                for (int row = first; row <= last; ++row)
                    emit logLine(runLog->data(runLog->index(row), LoggerMode::logRole).toString());
            });
}

QJsonObject RunWatch::stateJson() const
{
    // Without a run, or for a nameless sequence, the name goes out as JSON null, not as an empty
    // string.
    const QString name = running() ? sequenceNameOf(m_sequencer, m_sequenceIndex) : QString();
    return {{"running", running()},
            {"sequence", name.isEmpty() ? QJsonValue() : QJsonValue(name)},
            {"progress", m_progress}};
}

QString sequenceNameOf(sequenceThread& sequencer, int index)
{
    // Steps are looked up by channel; a sequence's steps share its name.
    for (int channel = 1; channel <= sequencer.getSeqChannelCount(index); ++channel) {
        QString name = sequencer.getSeqName(index, channel);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

QJsonObject runEndJson(const RunEnd& end)
{
    QJsonArray switchedOff;
    for (const int channel : end.switchedOff)
        switchedOff.append(channel);
    return {{"reason", runEndReasonName(end.reason)},
            {"detail", end.detail},
            {"switched_off", switchedOff}};
}
