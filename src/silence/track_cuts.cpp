/*
 * Places track cuts in the silences between sound intervals. gaps_between turns each pair of
 * neighbouring intervals into a cut and a length; the three cut builders then drop cuts that
 * cannot stand and return a list running from 0 to the input's end. One keeps every usable gap,
 * one merges tracks that are too short, and one takes the longest gaps until a track count is
 * reached.
 */
#include "silence/track_cuts.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

std::uint64_t gap_length(const sound_interval& before, const sound_interval& after)
{
    // Last sound 99 and first sound 120 leave sectors 100 to 119, a length of 20. Intervals that
    // touch or overlap give 0 instead of wrapping below zero.
    return after.first_sound > before.last_sound ? after.first_sound - before.last_sound - 1 : 0;
}

std::uint64_t gap_cut(const sound_interval& before, const sound_interval& after, gap_mode mode)
{
    switch (mode) {
    case gap_mode::append:
        // Just before the song, however long the delay.
        return std::max(after.start, after.first_sound - std::min(after.first_sound, append_lead));
    case gap_mode::prepend:
        return before.end;
    case gap_mode::middle:
        // Last sound 99 and first sound 120 give (100 + 120) / 2 = 110, with ten silent sectors on
        // either side.
        return (before.last_sound + 1 + after.first_sound) / 2;
    }
    return after.start;
}

std::vector<track_gap> gaps_between(const std::vector<sound_interval>& intervals, gap_mode mode)
{
    std::vector<track_gap> gaps;
    for (std::size_t i = 1; i < intervals.size(); ++i)
        gaps.push_back({gap_cut(intervals[i - 1], intervals[i], mode), gap_length(intervals[i - 1], intervals[i])});
    return gaps;
}

namespace {

// The gaps whose cuts can stand, in order.
std::vector<track_gap> usable_gaps(const std::vector<track_gap>& gaps, std::uint64_t input_sectors)
{
    std::vector<track_gap> usable;
    // Asking for a cut strictly above the last one, from 0 on, keeps out empty tracks;
    // cuts_for_track_count also relies on these bounds.
    std::uint64_t last = 0;
    for (const track_gap& g : gaps)
        if (g.cut > last && g.cut < input_sectors) {
            usable.push_back(g);
            last = g.cut;
        }
    return usable;
}

}  // namespace

std::vector<std::uint64_t> cuts_at_gaps(const std::vector<track_gap>& gaps, std::uint64_t input_sectors)
{
    std::vector<std::uint64_t> cuts{0};
    for (const track_gap& g : usable_gaps(gaps, input_sectors))
        cuts.push_back(g.cut);
    cuts.push_back(input_sectors);
    return cuts;
}

std::vector<std::uint64_t> cuts_with_min_length(const std::vector<track_gap>& gaps,
                                                std::uint64_t input_sectors, std::uint64_t mintrack)
{
    const std::vector<track_gap> usable = usable_gaps(gaps, input_sectors);
    // Cut k (0 and the end included) starts track k; gap k - 1 makes cut k.
    std::vector<std::uint64_t> at{0};
    for (const track_gap& g : usable)
        at.push_back(g.cut);
    at.push_back(input_sectors);
    const std::size_t last = at.size() - 1;
    // A linked list over the indices of `at`: dropping a cut joins its neighbours without moving
    // the others, so gap k - 1 still belongs to cut k.
    std::vector<std::size_t> prev(at.size()), next(at.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
        prev[k] = k == 0 ? 0 : k - 1;
        next[k] = k + 1;
    }
    const auto length = [&](std::size_t k) { return at[next[k]] - at[k]; };
    // Tracks by length, then by position: the first is the one to merge.
    std::set<std::pair<std::uint64_t, std::size_t>> tracks;
    for (std::size_t k = 0; k < last; ++k)
        tracks.insert({length(k), k});
    std::vector<bool> kept(at.size(), true);
    // Each round merges the shortest track into a neighbour, until the shortest is long enough or
    // one track is left, which may itself be under mintrack.
    while (!tracks.empty()) {
        const auto [len, k] = *tracks.begin();
        if (len >= mintrack || tracks.size() == 1)
            break;
        const std::size_t right = next[k];
        // The cut to give up: the track's own start or its end, by gap length.
        std::size_t drop = right;
        // The shorter gap loses its cut, the track's own start on a tie. With cuts 0, 100, 110,
        // 300, mintrack 50 and gap lengths 5 and 8, track 100 to 110 gives up 100. The outer cuts
        // 0 and `last` are never dropped.
        if (k != 0 && (right == last || usable[k - 1].length <= usable[right - 1].length))
            drop = k;
        const std::size_t before = prev[drop];
        // Both entries must go before next[] changes, since length() reads it and would no longer
        // give the stored keys.
        tracks.erase({length(before), before});
        tracks.erase({length(drop), drop});
        next[before] = next[drop];
        prev[next[drop]] = before;
        kept[drop] = false;
        tracks.insert({length(before), before});
    }
    std::vector<std::uint64_t> cuts;
    for (std::size_t k = 0; k < at.size(); ++k)
        if (kept[k])
            cuts.push_back(at[k]);
    return cuts;
}

counted_cuts cuts_for_track_count(const std::vector<track_gap>& gaps, std::uint64_t input_sectors,
                                  std::uint64_t mintrack, std::uint64_t tracks)
{
    counted_cuts result;
    const std::vector<track_gap> usable = usable_gaps(gaps, input_sectors);
    std::vector<std::size_t> order(usable.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Longest gaps come first; the stable sort lets the earlier of two equal gaps win.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return usable[a].length > usable[b].length; });
    std::set<std::uint64_t> taken{0, input_sectors};
    const std::uint64_t wanted = tracks > 1 ? tracks - 1 : 0;
    for (std::size_t i = 0; i < order.size() && result.gaps_found < wanted; ++i) {
        const std::uint64_t cut = usable[order[i]].cut;
        // Usable cuts lie strictly between 0 and the input's end, both in the set, so a neighbour
        // exists on each side.
        const auto above = taken.lower_bound(cut);
        const auto below = std::prev(above);
        // A refused gap needs no second look, as later cuts only narrow the room around it. With
        // input 400, mintrack 50 and 100 taken, 120 fails (20 sectors) and 300 passes.
        if (cut - *below >= mintrack && *above - cut >= mintrack) {
            taken.insert(cut);
            ++result.gaps_found;
        }
    }
    result.enough = result.gaps_found == wanted;
    result.cuts.assign(taken.begin(), taken.end());
    if (input_sectors == 0)
        result.cuts.push_back(0);  // the set held 0 once: an empty input is still [0, 0]
    return result;
}
