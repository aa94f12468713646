// The store's side of sequenceThread: the invokables that build, query,
// save and load the sequences.
#include "SequenceThread.h"

#include "DefaultsNotice.h"
#include "EditorSequences.h"
#include "LogCategories.h"
#include "SequenceFile.h"
#include "SequenceRunModel.h"

void sequenceThread::addChannelSeq(QString seqName, int channel, bool bUse, float value,
                                   int runTime, int waitTime)
{
    // The cast comes before the multiplication so that the product is formed in 64 bits: 3,000,000
    // s are 3,000,000,000 ms, more than a 32-bit int holds.
    addChannelSeqMs(seqName, channel, bUse, value, qint64(runTime) * MsPerSecond,
                    qint64(waitTime) * MsPerSecond);
}

void sequenceThread::addChannelSeqMs(QString seqName, int channel, bool bUse, float value,
                                     qint64 runTimeMs, qint64 waitTimeMs)
{
    SeqChannelItem step;
    step.bUse = bUse;
    step.channel = channel;
    step.runTimeMs = runTimeMs;
    step.waitTimeMs = waitTimeMs;
    step.value = value;
    step.seqName = seqName;
    // Only pending until addSeq() commits it; the getters below do not see it before that.
    m_store.addChannelSeq(step);
    // The name is listed with its first step, before the sequence is committed; later steps of the
    // same name add no second row.
    if (m_pSeqRunModel)
        m_pSeqRunModel->addSeq(seqName);
}

void sequenceThread::clearChannelSeq()
{
    m_store.clearChannelSeq();
}

void sequenceThread::addSeq()
{
    m_store.addSeq();
}

void sequenceThread::clearSeq()
{
    m_store.clearSeq();
}

bool sequenceThread::writeSequenceFile(QString fileName)
{
    return SequenceFile::write(fileName, m_store.sequences(), m_lastFileError);
}

void sequenceThread::readSequenceFile(QString filePath)
{
    // The success flag is dropped here, so a caller of this variant has only lastFileError() to go
    // by.
    loadSequenceFile(filePath, FileLoad::Append);
}

bool sequenceThread::importSequenceFile(QString filePath)
{
    return loadSequenceFile(filePath, FileLoad::Replace);
}

// Both ways of loading end here. The file is read completely before the store is touched, so a
// file that cannot be read leaves the stored sequences as they were, even with FileLoad::Replace.
bool sequenceThread::loadSequenceFile(const QString& filePath, FileLoad load)
{
    const std::optional<SequenceJson::Content> content =
        SequenceFile::read(filePath, m_lastFileError);
    // Emptied on failure too, so that the notice of an earlier file does not outlive the next
    // attempt.
    m_lastFileNotice = content ? DefaultsNotice::text(*content) : QString();
    if (!content)
        return false;
    if (load == FileLoad::Replace)
        m_store.clearSeq();
    // Changes the store alone: unlike addChannelSeqMs(), this adds no names to the run list.
    m_store.appendSequences(content->sequences);
    qCDebug(lucivoSequencer) << "m_vecSeq size =" << m_store.sequenceCount();
    return true;
}

QString sequenceThread::lastFileError() const
{
    return m_lastFileError;
}

QString sequenceThread::lastFileNotice() const
{
    return m_lastFileNotice;
}

int sequenceThread::getSequenceCount()
{
    return m_store.sequenceCount();
}

int sequenceThread::getChannelCount()
{
    // Speaks for the first sequence only; where sequences differ in length, getSeqChannelCount()
    // gives the count of each.
    return m_store.channelCount();
}

int sequenceThread::getSeqChannelCount(int index)
{
    return m_store.stepCount(index);
}

bool sequenceThread::getSeqChannelIsUse(int index, int channel)
{
    // The channel is looked up by its number, not by its position in the sequence. False means
    // either a step that is not used or no such step.
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->bUse : false;
}

QString sequenceThread::getSequencesForEditor() const
{
    return QString::fromUtf8(editorSequencesJson(m_store.sequences()));
}

QString sequenceThread::getSeqName(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->seqName : QString();
}

float sequenceThread::getChannelValue(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->value : 0.0f;
}

int sequenceThread::getChannelWaitTime(int index, int channel)
{
    // Goes through the millisecond getter, so an unknown sequence or channel is converted from 0
    // ms.
    return int(wholeSeconds(getChannelWaitTimeMs(index, channel)));
}

int sequenceThread::getChannelRunTime(int index, int channel)
{
    return int(wholeSeconds(getChannelRunTimeMs(index, channel)));
}

qint64 sequenceThread::getChannelWaitTimeMs(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->waitTimeMs : 0;
}

qint64 sequenceThread::getChannelRunTimeMs(int index, int channel)
{
    const SeqChannelItem* step = m_store.findStep(index, channel);
    return step ? step->runTimeMs : 0;
}
