#pragma once

// One queued light command of a sequence run.
struct LightCmd {
    bool bOpen = false;
    // End marker of a sequence; the other fields are then unused.
    bool bFinished = false;
    int channel = 0;
    float lightValue = 0.0f;
};
