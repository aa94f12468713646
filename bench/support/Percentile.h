#pragma once

#include <algorithm>
#include <vector>

namespace benchsupport {

// The value below which fraction of values lie (0.5 the median); 0 for none.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::size_t(fraction * double(values.size() - 1))];
}

} // namespace benchsupport
