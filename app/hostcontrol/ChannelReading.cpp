#include "ChannelReading.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"

ChannelReading readChannel(CBaseBoard& board, int channel, const BoardKind& kind,
                           const std::atomic<bool>& halt)
{
    ChannelReading reading;
    const std::optional<double> current = board.readCurrentValue(channel);
    if (!current) {
        reading.failure = board.lastFailureForOperator();
        return reading;
    }
    ++reading.answeredExchanges;
    reading.current = *current;
    // On a silent board each read takes its answer timeout: a halt waits
    // for one read, and a channel read only in part reports nothing.
    if (halt) {
        reading.complete = false;
        return reading;
    }
    const int power = board.getChannelSwitchState(channel);
    if (power == -1) {
        reading.failure = board.lastFailureForOperator();
        return reading;
    }
    // A failed channel selection (-2) asks the board nothing: the channel counts as on.
    if (power != -2)
        ++reading.answeredExchanges;
    reading.powered = power != 0;
    // The shutter read asks the board nothing: the board keeps four states
    // until a shutter is set, so channels 5 to 8 fail it on a healthy board.
    if (kind.hasShutter) {
        const int shutter = board.getShutterPowerState(channel);
        if (shutter != -1)
            reading.shutterOpen = shutter != 0;
    }
    return reading;
}
