/*
 * Keeps, per logger, the texts written in its current minute and a count of repeats, which is
 * handed out once and then dropped.
 */
#include "RepeatedLines.h"

RepeatedLines::Verdict RepeatedLines::take(const char* loggerName, int64_t stampTicks,
                                           const std::string& text)
{
    auto [found, isNew] = m_loggers.try_emplace(loggerName);
    LoggerMinute& minute = found->second;
    int repeatsLeftOut = 0;
    // A minute starts at a line's own stamp. A text taken three times gives write, skip, skip; the
    // first line after that minute carries 2.
    if (isNew || stampTicks - minute.startTicks >= MinuteTicks) {
        repeatsLeftOut = minute.repeats;
        minute = LoggerMinute{stampTicks, {}, 0};
    }
    if (minute.written.count(text) != 0) {
        ++minute.repeats;
        return {false, repeatsLeftOut};
    }
    if (minute.written.size() < MaxRememberedTexts)
        minute.written.insert(text);
    return {true, repeatsLeftOut};
}

std::vector<RepeatedLines::Pending> RepeatedLines::takePending()
{
    std::vector<Pending> pending;
    for (const auto& [loggerName, minute] : m_loggers)
        if (minute.repeats > 0)
            pending.push_back({loggerName, minute.repeats});
    m_loggers.clear();
    return pending;
}
