/*
 * Turns kept values into sound intervals in a single pass: a sector at or above the threshold
 * opens one, `delay` silent sectors in a row close it, and the end of the values closes one still
 * open.
 */
#include "silence/intervals.h"

#include <algorithm>

std::vector<sound_interval> find_intervals(const kept_values& kept, unsigned threshold, unsigned delay)
{
    std::vector<sound_interval> found;
    const std::uint64_t count = kept.values.size();
    bool in_sound = false;
    sound_interval open;
    std::uint64_t silent_run = 0;
    std::uint64_t earliest_start = 0;
    for (std::uint64_t sector = 0; sector < count; ++sector) {
        if (kept.values[sector] >= threshold) {
            if (!in_sound) {
                // With delay 2 and five silent sectors before sector 10, the start is 8;
                // earliest_start keeps it from reaching back into the interval before.
                open.start = std::max(sector - std::min<std::uint64_t>(silent_run, delay), earliest_start);
                open.first_sound = sector;
                in_sound = true;
            }
            open.last_sound = sector;
            silent_run = 0;
        } else {
            ++silent_run;
            // Equality closes the interval once, while silent_run goes on counting for the next
            // start.
            if (silent_run == delay && in_sound) {
                open.end = sector + 1;
                found.push_back(open);
                earliest_start = open.end;
                in_sound = false;
            }
        }
    }
    // The chunk with the end flag stays outside: the short last one, or the
    // empty read numbered `count`.
    if (in_sound) {
        open.end = kept.short_last ? count - 1 : count;
        found.push_back(open);
    }
    return found;
}
