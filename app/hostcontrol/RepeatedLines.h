// Keeps a board core's log from repeating itself: polling has the adapter report every
// channel's intensity many times a second, and a lost board fails every read alike. Per logger,
// a line whose text that logger already wrote in its current minute is counted, not written;
// the count is told once the minute is over (at the logger's next line) or at the end.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class RepeatedLines {
public:
    // A minute in the core log's stamp, ticks of 100 ns.
    static constexpr int64_t MinuteTicks = 60LL * 10'000'000;

    struct Verdict {
        bool write;
        // Repeats of the logger's minute that has just ended, to be told before this line.
        int repeatsLeftOut;
    };

    // loggerName is the core's interned name: one pointer per name.
    Verdict take(const char* loggerName, int64_t stampTicks, const std::string& text);

    struct Pending {
        const char* loggerName;
        int repeatsLeftOut;
    };
    // The repeats not told yet, and forgets every minute.
    std::vector<Pending> takePending();

private:
    // Beyond this many texts in a minute a logger's lines are written without being remembered.
    static constexpr std::size_t MaxRememberedTexts = 512;

    struct LoggerMinute {
        int64_t startTicks = 0;
        std::unordered_set<std::string> written;
        int repeats = 0;
    };
    std::unordered_map<const char*, LoggerMinute> m_loggers;
};
