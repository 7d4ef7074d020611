#include "silence/gap_counts.h"

#include <algorithm>
#include <deque>

// A silent run of `delay` sectors or more holds a window of `delay` sectors
// that is silent throughout, which is the case from a threshold above the
// window's largest value on. Such windows, side by side, make one run; so at
// threshold t the runs number the silent windows less the pairs of
// neighbouring silent windows, and the runs touching the input's ends are no
// gaps. Each count is a sum over a histogram, so every threshold costs as
// much as one.
std::vector<std::uint32_t> gaps_by_threshold(const std::vector<std::uint16_t>& values, unsigned delay)
{
    constexpr std::size_t thresholds = 65537;
    std::vector<std::uint32_t> gaps(thresholds, 0);
    const std::size_t n = values.size();
    if (delay == 0 || n < delay)
        return gaps;
    // The largest value of each window, by a deque of falling values.
    const std::size_t windows = n - delay + 1;
    std::vector<std::uint16_t> largest(windows);
    std::deque<std::size_t> falling;
    for (std::size_t i = 0; i < n; ++i) {
        while (!falling.empty() && values[falling.back()] <= values[i])
            falling.pop_back();
        falling.push_back(i);
        if (falling.front() + delay <= i)
            falling.pop_front();
        if (i + 1 >= delay)
            largest[i + 1 - delay] = values[falling.front()];
    }
    // Runs begin where a silent window has no silent one before it.
    std::vector<std::int64_t> change(thresholds + 1, 0);
    for (std::size_t w = 0; w < windows; ++w) {
        ++change[largest[w] + 1u];
        if (w > 0)
            --change[std::max(largest[w], largest[w - 1]) + 1u];
    }
    const unsigned first = largest.front() + 1u;
    const unsigned last = largest.back() + 1u;
    const unsigned all = *std::max_element(largest.begin(), largest.end()) + 1u;
    std::int64_t runs = 0;
    for (std::size_t t = 0; t < thresholds; ++t) {
        runs += change[t];
        std::int64_t inner = runs - (t >= first ? 1 : 0) - (t >= last ? 1 : 0);
        // Silent throughout: one run, touching both ends.
        if (t >= all)
            inner = 0;
        gaps[t] = static_cast<std::uint32_t>(std::max<std::int64_t>(inner, 0));
    }
    return gaps;
}
