// A sequence file read and parsed off the GUI thread, so that a file of many
// megabytes does not freeze the window; the editor then shows the sequences
// slice by slice.
#pragma once

#include "SeqChannelItem.h"
#include "SequenceJson.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <mutex>
#include <optional>
#include <thread>

class BackgroundImport : public QObject {
    Q_OBJECT
public:
    explicit BackgroundImport(QObject* parent = nullptr);
    // Waits for a read under way.
    ~BackgroundImport() override;

    // Reads pathOrUrl as SequenceFile::read does, on a thread of its own;
    // finished() follows on this object's thread. False while one is under way.
    bool start(const QString& pathOrUrl);
    bool busy() const { return m_busy; }

    // After finished(): the content, or nothing with the reason.
    std::optional<SequenceJson::Content> takeContent(QString& failureReason);
    // After finished() with content: its sequences merged by name (the
    // editor lists a name once), as getSequencesForEditor's JSON text.
    int mergedCount() const { return m_merged.size(); }
    QByteArray mergedSliceJson(int first, int count) const;
    const QByteArray& mergedJson() const { return m_mergedJson; }
    // Lets go of everything the import held and gives the memory back.
    void release();

signals:
    void finished();

private:
    void join();

    std::thread m_thread;
    bool m_busy = false;
    std::mutex m_resultMutex;
    std::optional<SequenceJson::Content> m_content;
    QString m_failureReason;
    SequenceList m_merged;
    QByteArray m_mergedJson;
};

// Sequences of one name become one, in the order their names first come;
// each step keeps its place.
SequenceList mergedByName(const SequenceList& sequences);
