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
    const std::optional<bool> power = board.readSwitchState(channel);
    if (!power) {
        reading.failure = board.lastFailureForOperator();
        return reading;
    }
    ++reading.answeredExchanges;
    reading.powered = *power;
    // The shutter read asks the board nothing: the board keeps four states
    // until a shutter is set, so channels 5 to 8 fail it on a healthy board.
    if (kind.hasShutter) {
        reading.shutterOpen = board.readShutterState(channel);
    }
    return reading;
}
