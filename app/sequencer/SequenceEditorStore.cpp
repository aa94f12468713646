/*
 * Passes the editor's calls to m_store and moves whole lists of sequences between it and sequence
 * files. Times are kept in milliseconds; the calls in seconds convert and go through their
 * millisecond counterparts. Direct reads and the background import both end in takeLoaded, which
 * sets the notice and then appends to or replaces the stored sequences. A direct read or a write
 * that succeeds leaves m_lastFileError as it was, so its text counts only after a failure.
 */
#include "SequenceEditorStore.h"

#include "DefaultsNotice.h"
#include "EditorSequences.h"
#include "LogCategories.h"
#include "SequenceFile.h"
#include "SequenceRunModel.h"

void SequenceEditorStore::addChannelSeq(const QString& seqName, int channel, bool bUse, float value,
                                        int runTime, int waitTime)
{
    // Widened before multiplying: 3,000,000 s is 3,000,000,000 ms, more than a 32-bit int holds.
    addChannelSeqMs(seqName, channel, bUse, value, qint64(runTime) * MsPerSecond,
                    qint64(waitTime) * MsPerSecond);
}

void SequenceEditorStore::addChannelSeqMs(const QString& seqName, int channel, bool bUse,
                                          float value, qint64 runTimeMs, qint64 waitTimeMs)
{
    SeqChannelItem step;
    step.bUse = bUse;
    step.channel = channel;
    step.runTimeMs = runTimeMs;
    step.waitTimeMs = waitTimeMs;
    step.value = value;
    step.seqName = seqName;
    m_store.addChannelSeq(step);
    // Called for every step, yet a sequence of eight steps under one name is listed once, because
    // the model ignores a name it already has.
    if (m_pSeqRunModel)
        m_pSeqRunModel->addSeq(seqName);
}

void SequenceEditorStore::clearChannelSeq()
{
    m_store.clearChannelSeq();
}

void SequenceEditorStore::addSeq()
{
    m_store.addSeq();
}

// Empties the store alone; the names in the run model stay until that model is cleared or given
// new ones.
void SequenceEditorStore::clearSeq()
{
    m_store.clearSeq();
}

SequenceEditorStore::SequenceEditorStore(QObject* parent) : QObject(parent)
{
    connect(&m_import, &BackgroundImport::finished, this, &SequenceEditorStore::finishImport);
}

void SequenceEditorStore::setSequenceRunModel(SequenceRunModel* runModel)
{
    m_pSeqRunModel = runModel;
}

bool SequenceEditorStore::writeSequenceFile(const QString& fileName)
{
    return SequenceFile::write(fileName, m_store.sequences(), m_lastFileError);
}

void SequenceEditorStore::readSequenceFile(const QString& filePath)
{
    loadSequenceFile(filePath, FileLoad::Append);
}

bool SequenceEditorStore::importSequenceFile(const QString& filePath)
{
    return loadSequenceFile(filePath, FileLoad::Replace);
}

// The file is read and checked in full before takeLoaded touches the store; a refusal arrives
// there as an empty optional, with its reason already in m_lastFileError.
bool SequenceEditorStore::loadSequenceFile(const QString& filePath, FileLoad load)
{
    return takeLoaded(SequenceFile::read(filePath, m_lastFileError), load);
}

bool SequenceEditorStore::takeLoaded(std::optional<SequenceJson::Content> content, FileLoad load)
{
    // Set before the check, so that a refused load also drops the notice of the load before it.
    m_lastFileNotice = content ? DefaultsNotice::text(*content) : QString();
    if (!content)
        return false;
    // Cleared only once there is content to put in its place. With three sequences stored and two
    // read, Replace ends with two and Append with five.
    if (load == FileLoad::Replace)
        m_store.clearSeq();
    m_store.appendSequences(content->sequences);
    qCDebug(lucivoSequencer) << "m_vecSeq size =" << m_store.sequenceCount();
    return true;
}

bool SequenceEditorStore::startImport(const QString& filePath)
{
    return m_import.start(filePath);
}

void SequenceEditorStore::finishImport()
{
    // The store is filled before the signal goes out, so a slot on sigImportDone can already query
    // the new sequences, or lastFileError() when imported is false.
    const bool imported = takeLoaded(m_import.takeContent(m_lastFileError), FileLoad::Replace);
    emit sigImportDone(imported);
}

// Counts the merged list that m_import holds, not m_store, so it need not equal
// getSequenceCount().
int SequenceEditorStore::importedCount() const
{
    return m_import.mergedCount();
}

QString SequenceEditorStore::importedSlice(int first, int count) const
{
    return QString::fromUtf8(m_import.mergedSliceJson(first, count));
}

QString SequenceEditorStore::importedJson() const
{
    return QString::fromUtf8(m_import.mergedJson());
}

void SequenceEditorStore::endImport()
{
    m_import.release();
}

QStringList SequenceEditorStore::storedSequenceNames() const
{
    QStringList names;
    // A sequence goes by the name of its first step. One without steps gives an empty name instead
    // of being skipped, so position i in the result stays sequence i of the store.
    for (const SeqChannelList& sequence : m_store.sequences())
        names.append(sequence.isEmpty() ? QString() : sequence.first().seqName);
    return names;
}

QString SequenceEditorStore::lastFileError() const
{
    return m_lastFileError;
}

QString SequenceEditorStore::lastFileNotice() const
{
    return m_lastFileNotice;
}

int SequenceEditorStore::getSequenceCount()
{
    return m_store.sequenceCount();
}

int SequenceEditorStore::getChannelCount()
{
    return m_store.channelCount();
}

int SequenceEditorStore::getSeqChannelCount(int index)
{
    return m_store.stepCount(index);
}

bool SequenceEditorStore::getSeqChannelIsUse(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    // False stands both for a step that is switched off and for one that was not found.
    return step ? step->bUse : false;
}

QString SequenceEditorStore::getSequencesForEditor() const
{
    return QString::fromUtf8(editorSequencesJson(m_store.sequences()));
}

QString SequenceEditorStore::getSeqName(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->seqName : QString();
}

float SequenceEditorStore::getChannelValue(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->value : 0.0f;
}

// A wait of 1500 ms gives 1 here; getChannelWaitTimeMs keeps the half second.
int SequenceEditorStore::getChannelWaitTime(int index, int channel)
{
    return int(wholeSeconds(getChannelWaitTimeMs(index, channel)));
}

int SequenceEditorStore::getChannelRunTime(int index, int channel)
{
    return int(wholeSeconds(getChannelRunTimeMs(index, channel)));
}

qint64 SequenceEditorStore::getChannelWaitTimeMs(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->waitTimeMs : 0;
}

qint64 SequenceEditorStore::getChannelRunTimeMs(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->runTimeMs : 0;
}
