/*
 * Turns a recording's values into track cuts, and a finished plan back into the position of each
 * track. Planning picks a first threshold, takes crackle out when short sounds are to be dropped,
 * and derives intervals, gaps and cuts in that order. Further plans at rising thresholds follow
 * only when an exact track count was not met. The placement works out gap cuts again from the
 * plan's intervals, so it needs the mode the plan was made with.
 */
#include "silence/track_plan.h"

#include <algorithm>
#include <utility>

#include "silence/auto_threshold.h"
#include "silence/gap_counts.h"
#include "silence/stray_sounds.h"
#include "silence/track_cuts.h"

namespace {

// `kept`: the values the tracks see, crackle taken out unless every sound counts.
track_plan plan_at(const kept_values& kept, const track_request& request, unsigned threshold)
{
    track_plan plan;
    plan.threshold = threshold;
    plan.threshold_auto = request.auto_threshold;
    plan.input_sectors = kept.values.size();
    plan.intervals = find_intervals(kept, threshold, request.delay);
    if (request.minsound > 0)
        plan.intervals = without_stray_sounds(plan.intervals, kept, threshold, request.delay, request.minsound);
    const std::vector<track_gap> gaps = gaps_between(plan.intervals, request.mode);
    if (request.tracks == 0) {
        plan.cuts = cuts_with_min_length(gaps, plan.input_sectors, request.mintrack);
        // The list holds 0 and the input's end besides the cuts: {0, 500, 900} is one gap and two
        // tracks.
        plan.gaps_found = plan.cuts.size() - 2;
        plan.enough = true;
    } else {
        counted_cuts counted = cuts_for_track_count(gaps, plan.input_sectors, request.mintrack, request.tracks);
        plan.cuts = std::move(counted.cuts);
        plan.gaps_found = counted.gaps_found;
        plan.enough = counted.enough;
    }
    return plan;
}

}  // namespace

track_plan plan_tracks(const kept_values& input, const track_request& request)
{
    floor_estimate floor;
    if (request.auto_threshold)
        floor = estimate_floor(input, request.delay);
    kept_values lasting;
    if (request.minsound > 0)
        lasting = lasting_values(input);
    // Binds without a copy, so `lasting` has to outlive the plan_at calls below.
    const kept_values& kept = request.minsound > 0 ? lasting : input;
    const unsigned first = request.auto_threshold ? floor.threshold : request.threshold;
    track_plan best = plan_at(kept, request, first);
    best.floor = floor;
    if (request.tracks == 0 || best.enough)
        return best;
    // Thresholds that part the sectors alike give the same plan: try one past
    // each value the input holds, in order, and plan only where the
    // detector's gaps could beat the best plan yet.
    const std::vector<std::uint32_t> gaps = gaps_by_threshold(kept.values, request.delay);
    std::vector<bool> held(65536, false);
    for (const std::uint16_t v : kept.values)
        held[v] = true;
    // With a first threshold of 10 and held values 3, 10 and 15, the candidates are 11 and 16. The
    // index v + 1 can reach 65536.
    for (unsigned v = first; v < held.size(); ++v) {
        if (!held[v] || gaps[v + 1] <= best.gaps_found)
            continue;
        track_plan plan = plan_at(kept, request, v + 1);
        plan.floor = floor;
        if (plan.enough)
            return plan;
        // Strictly more, so among equal plans the lowest threshold stays.
        if (plan.gaps_found > best.gaps_found)
            best = std::move(plan);
    }
    return best;
}

std::vector<plan_track> image_tracks(const track_plan& plan, gap_mode mode)
{
    std::vector<plan_track> tracks;
    const std::vector<sound_interval>& in = plan.intervals;
    // Kept across tracks: a gap passed for one cut is not looked at again, and gaps that were
    // given up are stepped over.
    std::size_t next = 1;
    for (std::size_t k = 0; k + 1 < plan.cuts.size(); ++k) {
        plan_track t;
        t.cut = plan.cuts[k];
        if (k == 0) {
            t.sound_start = in.empty() ? 0 : in.front().start;
        } else {
            // Cuts ascend, and so do the gaps that made them.
            while (next < in.size() && gap_cut(in[next - 1], in[next], mode) < t.cut)
                ++next;
            if (next < in.size()) {
                t.sound_start = in[next].start;
                t.gap_start = static_cast<std::int64_t>(in[next - 1].end);
            }
        }
        tracks.push_back(t);
    }
    return tracks;
}
