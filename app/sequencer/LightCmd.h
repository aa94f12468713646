#pragma once

#include <QString>

#include <chrono>

// One light command of a sequence run, handed to the command executor.
struct LightCmd {
    bool bOpen = false;
    // End marker of a sequence; channel and value are then unused.
    bool bFinished = false;
    int channel = 0;
    float lightValue = 0.0f;

    // Written ahead of its switch-on while the channel is off; switches nothing.
    bool bIntensityOnly = false;
    // Reads every channel's switch state back; no channel of its own.
    bool bReadBack = false;
    // One of the switches that an all-channel request carries; they are
    // queued together, and the first says how many they are.
    bool bAllChannels = false;
    int groupSize = 1;

    // Planned switches carry when they were due, for the run log.
    bool bPlanned = false;
    std::chrono::steady_clock::time_point dueAt{};
    qint64 dueMs = 0; // from the sequence's start
    // Their place in the run: the sequence's index and the step's within it.
    int sequence = -1;
    int step = -1;

    // End markers: the sequence that ended and the one that follows it,
    // -1 when the run ends with it.
    QString seqName;
    int nextSeqIndex = -1;
};
