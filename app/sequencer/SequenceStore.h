#pragma once

#include "SeqChannelItem.h"

// The stored sequences and the one being built step by step. The position of
// a sequence is its index for the getters and the run engine.
class SequenceStore {
public:
    void addChannelSeq(const SeqChannelItem& step);
    void clearChannelSeq();
    // Commits the pending steps as a new sequence, even when there are none.
    void addSeq();
    void clearSeq();
    void appendSequences(const SequenceList& sequences);

    const SequenceList& sequences() const { return m_vecSeq; }
    int sequenceCount() const;
    // Steps of the first sequence; 0 when there is none.
    int channelCount() const;
    // Steps of sequence index; 0 for an invalid index.
    int stepCount(int index) const;
    // The first step of sequence index with that channel number, or null.
    const SeqChannelItem* findStep(int index, int channel) const;

private:
    SeqChannelList m_vecChannelSeq;
    SequenceList m_vecSeq;
};
