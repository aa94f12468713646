/*
 * Replays a planned run against a board with as little as possible between the clock and the port.
 * rawReplay turns each plan into timed actions with stagePlan, sleeps until each is due and hands
 * it to a Replayer, which builds the request lines and waits for the answers. The Replayer
 * remembers the intensities it has written, so a repeated value costs no exchange. The first
 * failed exchange ends the whole replay.
 */
#include "RawReplay.h"

#include "RawPort.h"
#include "RunStaging.h"
#include "ThreadPriority.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

// Uses the time point's count as CLOCK_MONOTONIC time, which is the clock behind steady_clock on
// Linux. A time already past returns at once.
void sleepUntil(std::chrono::steady_clock::time_point at)
{
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    timespec due{};
    due.tv_sec = sinceEpoch / 1000000000;
    due.tv_nsec = sinceEpoch % 1000000000;
    // A signal can end the sleep early. As the due time is absolute, sleeping again doesn't move
    // it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {}
}

class Replayer {
public:
    explicit Replayer(const std::string& portPath) : m_port(portPath) {}
    bool ok() const { return m_port.ok(); }

    bool readStatesOnce()
    {
        if (m_statesRead)
            return true;
        m_statesRead = true;
        return m_port.exchange("@AB\n", 2);
    }

    // The intensity unless the board holds it already, as the run does.
    bool write(const PlannedSwitch& planned)
    {
        // The board takes tenths, padded to four digits: 50.0 on channel 3 becomes 500 and the
        // line "@AW030500". Comparing whole tenths also avoids comparing floats.
        const long long tenths = std::llround(double(planned.value) * 10.0);
        const auto known = m_tenths.find(planned.channel);
        if (known != m_tenths.end() && known->second == tenths)
            return true;
        char line[32];
        std::snprintf(line, sizeof line, "@AW%02d%04lld\n", planned.channel, tenths);
        // Noted before the answer is known, which does no harm because a failed exchange ends the
        // replay.
        m_tenths[planned.channel] = tenths;
        return m_port.exchange(line, 1);
    }

    // An intensity action concerns its first switch only. A switch action has one direction for
    // all its switches, read from the first.
    bool carryOut(const StagedAction& action)
    {
        if (action.kind == StagedAction::Kind::Intensity)
            return readStatesOnce() && write(action.switches.front());
        const bool on = action.switches.front().bOpen;
        // Normally finds every intensity already written ahead and sends nothing; a value not yet
        // on the board is sent before the channel goes on. Switching off needs no intensity.
        for (const PlannedSwitch& planned : action.switches) {
            if (on && !write(planned))
                return false;
        }
        char line[32];
        if (action.bAllChannels)
            std::snprintf(line, sizeof line, "@AEFF%c\n", on ? 'T' : 'F');
        else
            std::snprintf(line, sizeof line, "@AE%02d%c\n", action.switches.front().channel,
                          on ? 'T' : 'F');
        return m_port.exchange(line, 1);
    }

private:
    benchsupport::RawPort m_port;
    std::map<int, long long> m_tenths;
    bool m_statesRead = false;
};

} // namespace

bool rawReplay(const std::string& portPath, const RawReplayRun& run,
               std::chrono::steady_clock::time_point startedAt)
{
    // The run's threads ask for the same.
    raiseThreadPriority("Raw replay");
    Replayer replayer(portPath);
    if (!replayer.ok())
        return false;
    // Moves on by planned lengths, not by the time actually taken, so delays don't add up: after a
    // plan of 300 ms the next starts at 300 even if the last answer came at 310.
    auto sequenceStart = startedAt;
    for (int pass = 0; pass < run.passes; ++pass) {
        for (const std::vector<PlannedSwitch>& plan : run.sequences) {
            for (const StagedAction& action :
                 stagePlan(plan, run.channelCount, StagedExchangeBudgetMs)) {
                sleepUntil(sequenceStart + std::chrono::milliseconds(action.atMs));
                if (!replayer.carryOut(action))
                    return false;
            }
            sequenceStart += std::chrono::milliseconds(plannedLengthMs(plan));
        }
    }
    return true;
}
