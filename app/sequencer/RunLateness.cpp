/*
 * Keeps lateness values as they arrive and works the figures out from them only when asked.
 */
#include "RunLateness.h"

#include <algorithm>

void RunLateness::add(double latenessMs)
{
    m_latenessMs.push_back(latenessMs);
}

void RunLateness::clear()
{
    m_latenessMs.clear();
}

int RunLateness::count() const
{
    return int(m_latenessMs.size());
}

double RunLateness::medianMs() const
{
    if (m_latenessMs.empty())
        return 0.0;
    // The sort works on a copy, so the stored values keep their order; 4, 1, 9, 2 gives (2 + 4) /
    // 2 = 3.
    std::vector<double> sorted = m_latenessMs;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

double RunLateness::largestMs() const
{
    return m_latenessMs.empty() ? 0.0 : *std::max_element(m_latenessMs.begin(), m_latenessMs.end());
}
