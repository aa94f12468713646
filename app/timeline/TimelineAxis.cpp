/*
 * Chooses where the ticks of a time axis stand and how they read. axisTicks() turns the visible
 * span into a step through tickStepMs(), walks the multiples of that step and labels each with
 * tickLabel(). The step also decides the unit and the decimals, so neighbouring labels stay
 * distinct.
 */
#include "TimelineAxis.h"

#include <array>
#include <cmath>

namespace {

constexpr qint64 MsPerMinute = 60000;

} // namespace

qint64 tickStepMs(double msPerPixel, double minGapPx)
{
    static constexpr std::array<qint64, 23> Steps{1,
                                                  2,
                                                  5,
                                                  10,
                                                  20,
                                                  50,
                                                  100,
                                                  200,
                                                  500,
                                                  1000,
                                                  2000,
                                                  5000,
                                                  10000,
                                                  15000,
                                                  30000,
                                                  MsPerMinute,
                                                  2 * MsPerMinute,
                                                  5 * MsPerMinute,
                                                  10 * MsPerMinute,
                                                  15 * MsPerMinute,
                                                  30 * MsPerMinute,
                                                  60 * MsPerMinute,
                                                  120 * MsPerMinute};
    // The least time between two ticks. An hour over 1000 px is 3600 ms per px; with a gap of 80
    // px that asks for 288000 ms and gets the 5 min step.
    const double wanted = msPerPixel * minGapPx;
    // The steps must stay in rising order, since the first that is large enough is taken.
    for (const qint64 step : Steps) {
        if (double(step) >= wanted)
            return step;
    }
    // Beyond two hours, whole multiples of an hour.
    const qint64 hour = 60 * MsPerMinute;
    // A wanted 9000000 ms, 2.5 h, becomes 3 h.
    return hour * qint64(std::ceil(wanted / double(hour)));
}

QString tickLabel(qint64 atMs, qint64 stepMs)
{
    // Both must be below a second: at a step of 200 ms the tick at 800 reads "800 ms", the next
    // "1.0 s".
    if (stepMs < 1000 && std::llabs(atMs) < 1000)
        return QStringLiteral("%1 ms").arg(atMs);
    if (stepMs < MsPerMinute) {
        // Just enough decimals for the step: 500 ms needs one, 50 ms two, 5 ms three.
        const int decimals =
            stepMs % 1000 == 0 ? 0 : (stepMs % 100 == 0 ? 1 : (stepMs % 10 == 0 ? 2 : 3));
        return QStringLiteral("%1 s").arg(double(atMs) / 1000.0, 0, 'f', decimals);
    }
    const int decimals = stepMs % MsPerMinute == 0 ? 0 : 1;
    return QStringLiteral("%1 min").arg(double(atMs) / double(MsPerMinute), 0, 'f', decimals);
}

std::vector<TimelineTick> axisTicks(double startMs, double spanMs, double widthPx, double minGapPx)
{
    std::vector<TimelineTick> ticks;
    // An item without width yet has no scale, and the division below needs one.
    if (spanMs <= 0 || widthPx <= 0)
        return ticks;
    const qint64 step = tickStepMs(spanMs / widthPx, minGapPx);
    // Ticks are multiples of the step counted from 0, not from the left edge, so they move with
    // the content when the view is panned. A view from 1300 ms at step 500 starts with the tick at
    // 1500.
    const qint64 first = qint64(std::ceil(startMs / double(step))) * step;
    for (qint64 at = first; double(at) <= startMs + spanMs; at += step)
        ticks.push_back({at, tickLabel(at, step)});
    return ticks;
}
