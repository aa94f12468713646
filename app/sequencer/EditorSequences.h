// The store's sequences in the shape of the sequence editor's list, as JSON
// text: an array of {seqName, subNode: [steps]}, each step by its own channel
// number, times in seconds (milliseconds as decimals). Text, because the
// window's JSON.parse builds thousands of sequences far faster than it
// converts as many variant maps.
#pragma once

#include "SeqChannelItem.h"

#include <QByteArray>

QByteArray editorSequencesJson(const SequenceList& sequences);
