/*
 * Loads a sequence file on a worker thread and keeps the outcome for the owner's thread to
 * collect. The worker reads, merges and serialises into locals, stores them under the mutex, then
 * queues a call to the object's own thread, which joins the worker, clears the busy flag and emits
 * finished(). Results are to be read after that signal and stay until release() or the next
 * start().
 */
#include "BackgroundImport.h"

#include "EditorSequences.h"
#include "SequenceFile.h"

#include <QHash>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// For sequences named A, B, A the index holds A at 0 and B at 1, so the third is appended to entry
// 0 and two entries result. Sequences without steps share the empty name.
SequenceList mergedByName(const SequenceList& sequences)
{
    SequenceList merged;
    QHash<QString, int> indexByName;
    for (const SeqChannelList& sequence : sequences) {
        const QString name = sequence.isEmpty() ? QString() : sequence.first().seqName;
        const auto known = indexByName.constFind(name);
        if (known == indexByName.constEnd()) {
            indexByName.insert(name, merged.size());
            merged.append(sequence);
        } else {
            merged[*known] += sequence;
        }
    }
    return merged;
}

BackgroundImport::BackgroundImport(QObject* parent) : QObject(parent)
{
}

BackgroundImport::~BackgroundImport()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    join();
}

bool BackgroundImport::start(const QString& pathOrUrl)
{
    if (m_busy)
        return false;
    join();
    release();
    m_busy = true;
    m_thread = std::thread([this, pathOrUrl] {
        QString failureReason;
        std::optional<SequenceJson::Content> content = SequenceFile::read(pathOrUrl, failureReason);
        SequenceList merged;
        QByteArray mergedJson;
        if (content) {
            merged = mergedByName(content->sequences);
            mergedJson = editorSequencesJson(merged);
        }
        {
            std::lock_guard<std::mutex> lock(m_resultMutex);
            m_content = std::move(content);
            m_failureReason = failureReason;
            m_merged = std::move(merged);
            m_mergedJson = std::move(mergedJson);
        }
        // Queued because a thread cannot join itself. The flag is cleared before the signal, so a
        // slot on finished() may call start() again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                join();
                m_busy = false;
                emit finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}

std::optional<SequenceJson::Content> BackgroundImport::takeContent(QString& failureReason)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    failureReason = m_failureReason;
    // Hands the content over once; a second call gets nothing.
    return std::exchange(m_content, std::nullopt);
}

QByteArray BackgroundImport::mergedSliceJson(int first, int count) const
{
    // Takes no lock, relying on the worker having been joined. A slice reaching past the end is
    // cut short by mid().
    return editorSequencesJson(m_merged.mid(first, count));
}

void BackgroundImport::release()
{
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_content.reset();
        m_merged = SequenceList();
        m_mergedJson = QByteArray();
    }
#ifdef __GLIBC__
    // Freed blocks of a large import stay with the process otherwise.
    malloc_trim(0);
#endif
}

void BackgroundImport::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
