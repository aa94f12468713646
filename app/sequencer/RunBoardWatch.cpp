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
    // Counted from the read's start, so that a silent board's answer
    // timeout does not stretch the interval.
    m_lastExchangeAt = Clock::now();
    const std::optional<std::string> states = host.switchStatesCmd();
    if (!states) {
        probe.lost = m_judge.failed();
        // Tried again at once: the loss rule needs a second failure.
        m_lastExchangeAt -= ProbeInterval;
        return probe;
    }
    m_judge.answered();
    // "1010": channel 1 on, 2 off; a channel beyond the answer is not known.
    for (int channel : litChannels) {
        if (channel >= 1 && std::size_t(channel) <= states->size()
            && (*states)[std::size_t(channel - 1)] == '0')
            probe.foundOff.push_back(channel);
    }
    return probe;
}
