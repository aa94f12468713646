/*
 * Remembers channels for one port and, on that port's board, works through them from the front,
 * removing each once it is settled.
 */
#include "RunLeftovers.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"

bool switchChannelOffAndShut(CBaseBoard& board, int channel)
{
    // The shutter is tried only after the channel was closed.
    if (!board.closeChannel(channel))
        return false;
    return !board.kind().hasShutter || board.setShutterPower(channel, false);
}

void RunLeftovers::remember(const QString& port, const QList<int>& channels)
{
    // Channels remembered for another port are dropped, not merged.
    if (port != m_port)
        m_channels.clear();
    m_port = port;
    for (int channel : channels) {
        if (!m_channels.contains(channel))
            m_channels.append(channel);
    }
}

QList<int> RunLeftovers::switchOff(CBaseBoard& board, const QString& port)
{
    QList<int> switchedOff;
    if (port != m_port || m_channels.isEmpty())
        return switchedOff;
    // One read serves all channels; if it fails, they stay remembered.
    const std::optional<std::string> states = board.readSwitchStates();
    if (!states)
        return switchedOff;
    while (!m_channels.isEmpty()) {
        // Channel 3 is the character at index 2; a channel outside the string counts as off and is
        // forgotten.
        const int channel = m_channels.first();
        // A board that came back with the channel off needs nothing more.
        const bool on = channel >= 1 && std::size_t(channel) <= states->size()
            && (*states)[std::size_t(channel - 1)] != '0';
        if (on) {
            // Leaving before the removal keeps this channel and those behind it for the next call.
            if (!switchChannelOffAndShut(board, channel))
                break;
            switchedOff.append(channel);
        }
        m_channels.removeFirst();
    }
    return switchedOff;
}
