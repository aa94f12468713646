// The store's sequences in the shape of the sequence editor's list: one
// entry per sequence with its name and its steps, each step by its own
// channel number, times in seconds (milliseconds as decimals).
#pragma once

#include "SeqChannelItem.h"

#include <QVariantList>

QVariantList editorSequences(const SequenceList& sequences);
