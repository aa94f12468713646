/*
 * Gathers steps in a pending list and moves that list into the stored sequences on commit. The
 * getters look only at stored sequences, so pending steps are neither counted nor found.
 */
#include "SequenceStore.h"

void SequenceStore::addChannelSeq(const SeqChannelItem& step)
{
    m_vecChannelSeq.append(step);
}

void SequenceStore::clearChannelSeq()
{
    m_vecChannelSeq.clear();
}

void SequenceStore::addSeq()
{
    m_vecSeq.append(m_vecChannelSeq);
    m_vecChannelSeq.clear();
}

void SequenceStore::clearSeq()
{
    m_vecSeq.clear();
}

void SequenceStore::appendSequences(const SequenceList& sequences)
{
    m_vecSeq.append(sequences);
}

int SequenceStore::sequenceCount() const
{
    return m_vecSeq.size();
}

int SequenceStore::channelCount() const
{
    return m_vecSeq.isEmpty() ? 0 : m_vecSeq.first().size();
}

int SequenceStore::stepCount(int index) const
{
    return index >= 0 && index < m_vecSeq.size() ? m_vecSeq.at(index).size() : 0;
}

// The pointer leads into the store's own list: do not keep it across a call that adds or clears
// sequences.
const SeqChannelItem* SequenceStore::findStep(int index, int channel) const
{
    if (index < 0 || index >= m_vecSeq.size())
        return nullptr;
    for (const SeqChannelItem& step : m_vecSeq.at(index)) {
        if (step.channel == channel)
            return &step;
    }
    return nullptr;
}
