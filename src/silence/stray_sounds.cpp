#include "silence/stray_sounds.h"

#include <algorithm>

namespace {

double loudest_of(const std::vector<std::uint16_t>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The first sector of the first run of lasting_sound sectors at or above the
// threshold within [first, last], and the last of the last run; the bounds
// are left alone where there is none.
void lasting_bounds(const std::vector<std::uint16_t>& values, unsigned threshold, std::uint64_t first,
                    std::uint64_t last, std::uint64_t& from, std::uint64_t& to)
{
    bool found = false;
    std::uint64_t run = 0;
    for (std::uint64_t s = first; s <= last; ++s) {
        run = values[s] >= threshold ? run + 1 : 0;
        if (run == lasting_sound && !found) {
            from = s + 1 - lasting_sound;
            found = true;
        }
        if (run >= lasting_sound)
            to = s;
    }
}

}  // namespace

kept_values lasting_values(const kept_values& kept)
{
    const std::vector<std::uint16_t>& v = kept.values;
    const std::size_t n = v.size();
    // The values alone: the planner asks nothing else of them.
    kept_values out;
    out.values = v;
    out.short_last = kept.short_last;
    if (n < lasting_sound)
        return out;
    // The least value of the run of lasting_sound sectors from sector r.
    const auto least = [&v](std::size_t r) {
        return *std::min_element(v.begin() + static_cast<std::ptrdiff_t>(r),
                                 v.begin() + static_cast<std::ptrdiff_t>(r + lasting_sound));
    };
    const std::size_t runs = n - lasting_sound + 1;
    const double loudest = loudest_of(v);
    for (std::size_t s = 0; s < n; ++s) {
        if (v[s] * quiet_below_loudest >= loudest)
            continue;
        const std::size_t first_run = s + 1 >= lasting_sound ? s + 1 - lasting_sound : 0;
        const std::size_t last_run = std::min(s, runs - 1);
        std::uint16_t held = 0;
        for (std::size_t r = first_run; r <= last_run; ++r)
            held = std::max(held, least(r));
        out.values[s] = held;
    }
    return out;
}

std::vector<sound_interval> without_stray_sounds(const std::vector<sound_interval>& intervals,
                                                 const kept_values& lasting, unsigned threshold, unsigned delay,
                                                 std::uint64_t minsound)
{
    const std::vector<std::uint16_t>& v = lasting.values;
    const double loud_enough = threshold * faint_margin;
    const double loudest = loudest_of(v);
    std::vector<sound_interval> stay;
    for (sound_interval i : intervals) {
        std::uint64_t from = i.first_sound;
        std::uint64_t to = i.last_sound;
        lasting_bounds(v, threshold, i.first_sound, i.last_sound, from, to);
        const double peak = *std::max_element(v.begin() + static_cast<std::ptrdiff_t>(from),
                                              v.begin() + static_cast<std::ptrdiff_t>(to + 1));
        if (to + 1 - from < minsound || (peak * quiet_below_loudest < loudest && peak < loud_enough))
            continue;
        // Up to a delay of the silence before the first sound, never inside
        // the interval before; and a delay of it after the last.
        const std::uint64_t after = stay.empty() ? 0 : stay.back().last_sound + 1;
        const std::uint64_t earliest = stay.empty() ? 0 : stay.back().end;
        i.start = std::max(from - std::min<std::uint64_t>(from - after, delay), earliest);
        i.end = std::min(i.end, to + delay + 1);
        i.first_sound = from;
        i.last_sound = to;
        stay.push_back(i);
    }
    return stay;
}
