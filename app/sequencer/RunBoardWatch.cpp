#include "RunBoardWatch.h"

#include "HostControl.h"

void RunBoardWatch::start()
{
    m_judge.reset();
    m_lastExchangeAt = Clock::now();
}

void RunBoardWatch::answered()
{
    m_judge.answered();
    m_lastExchangeAt = Clock::now();
}

bool RunBoardWatch::failed()
{
    m_lastExchangeAt = Clock::now();
    return m_judge.failed();
}

RunBoardWatch::Probe RunBoardWatch::probe(HostControl& host, const std::vector<int>& litChannels)
{
    Probe probe;
    const std::optional<std::string> states = host.switchStatesCmd();
    if (!states) {
        probe.lost = failed();
        return probe;
    }
    answered();
    // "1010": channel 1 on, 2 off; a channel beyond the answer is not known.
    for (int channel : litChannels) {
        if (channel >= 1 && std::size_t(channel) <= states->size()
            && (*states)[std::size_t(channel - 1)] == '0')
            probe.foundOff.push_back(channel);
    }
    return probe;
}
