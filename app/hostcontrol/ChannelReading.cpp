#include "ChannelReading.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"

ChannelReading readChannel(CBaseBoard& board, int channel, const BoardKind& kind,
                           const std::atomic<bool>& halt)
{
    ChannelReading reading;
    reading.current = static_cast<int>(board.getChanelCurrentValue(channel));
    // On a silent board each read takes its answer timeouts: a halt waits
    // for one read, and a channel read only in part reports nothing.
    if (halt) {
        reading.complete = false;
        return reading;
    }
    const int power = board.getChannelSwitchState(channel);
    // A failed channel selection (-2) is no lost board: the channel counts as on.
    reading.lost = power == -1;
    reading.powered = power != 0;
    // The shutter read asks the board nothing: the board keeps four states
    // until a shutter is set, so channels 5 to 8 fail it on a healthy board.
    // A lost board fails the switch read, which does ask it.
    if (kind.hasShutter) {
        const int shutter = board.getShutterPowerState(channel);
        if (shutter != -1)
            reading.shutterOpen = shutter != 0;
    }
    return reading;
}
