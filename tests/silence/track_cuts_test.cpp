#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "silence/track_cuts.h"
#include "support/albums.h"

namespace {

using cut_list = std::vector<std::uint64_t>;

TEST(TrackCuts, OneTrackPerIntervalInEachGapMode)
{
    struct row {
        const char* name;
        std::vector<sound_interval> intervals;  // start, end, first sound, last sound
        std::uint64_t sectors;
        cut_list append, prepend, middle;
    };
    const row rows[] = {
        // Gaps of 15 - 6 - 1 = 8 and 33 - 21 - 1 = 11 sectors; middles (7 + 15) / 2 and (22 + 33) / 2.
        {"three intervals", {{0, 10, 2, 6}, {12, 25, 15, 21}, {30, 40, 33, 36}}, 45,
         {0, 12, 30, 45}, {0, 10, 25, 45}, {0, 11, 27, 45}},
        // Detector output for "1......1" at delay 3: the intervals touch, the gap holds 6 silent sectors.
        {"touching intervals", {{0, 4, 0, 0}, {4, 8, 7, 7}}, 8, {0, 4, 8}, {0, 4, 8}, {0, 4, 8}},
        {"lead-in and lead-out stay with the end tracks", {{5, 9, 8, 8}, {20, 30, 23, 26}}, 40,
         {0, 20, 40}, {0, 9, 40}, {0, 16, 40}},
        {"no interval", {}, 20, {0, 20}, {0, 20}, {0, 20}},
        {"one interval", {{3, 8, 5, 6}}, 20, {0, 20}, {0, 20}, {0, 20}},
        {"empty input", {}, 0, {0, 0}, {0, 0}, {0, 0}},
        // A short sound chunk opening an interval where the last one ended: its sector is the partial last one.
        {"an empty last interval", {{0, 2, 0, 0}, {2, 2, 2, 2}}, 3, {0, 2, 3}, {0, 2, 3}, {0, 1, 3}},
    };
    for (const row& r : rows)
        for (const auto& [mode, expected] :
             {std::pair{gap_mode::append, r.append}, {gap_mode::prepend, r.prepend}, {gap_mode::middle, r.middle}}) {
            SCOPED_TRACE(std::string(r.name) + ", " + mode_name(mode));
            EXPECT_EQ(cuts_at_gaps(gaps_between(r.intervals, mode), r.sectors), expected);
        }
}

TEST(TrackCuts, GapLengthCountsTheSilentSectorsBetweenSound)
{
    const std::vector<sound_interval> intervals{{0, 10, 2, 6}, {12, 25, 15, 21}, {25, 40, 33, 36}};
    const std::vector<track_gap> gaps = gaps_between(intervals, gap_mode::append);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].length, 8u) << "sectors 7 to 14";
    EXPECT_EQ(gaps[1].length, 11u) << "sectors 22 to 32, though the intervals touch";
}

TEST(TrackCuts, CutsThatCannotStandAreLeftOut)
{
    // At 0, repeated, and at the end: every track must hold a sector.
    EXPECT_EQ(cuts_at_gaps({{0, 5}, {7, 3}, {7, 2}, {12, 1}}, 12), (cut_list{0, 7, 12}));
}

TEST(TrackCuts, ShortTracksMergeAcrossTheirShorterGap)
{
    struct row {
        const char* name;
        std::vector<track_gap> gaps;  // cut, gap length
        std::uint64_t sectors;
        std::uint64_t mintrack;
        cut_list expected;
    };
    const row rows[] = {
        // Tracks 10 40 5 35 10. The 5 merges across its gap of 3 (not 8): 10 40 40 10.
        // The first 10 has only its right gap; then the last 10 only its left one.
        {"shortest first, then the earlier of equal ones", {{10, 5}, {50, 8}, {55, 3}, {90, 6}}, 100, 20,
         {0, 50, 100}},
        // Tracks 20 5 35: the 5 is bounded by two gaps of 4; the earlier one goes.
        {"of equal gaps the earlier", {{20, 4}, {25, 4}}, 60, 10, {0, 25, 60}},
        // Tracks 5 5 20 10. The first 5 goes first and merges right (its only gap):
        // 10 20 10, done. Had the second gone first, it would have taken the gap of 1
        // and left the first 5 to merge as well.
        {"of equal tracks the earlier", {{5, 9}, {10, 1}, {30, 2}}, 40, 8, {0, 10, 30, 40}},
        // Tracks 4 4 22: the first merges into 8, still short, and merges again.
        {"a merged track still short merges again", {{4, 2}, {8, 5}}, 30, 10, {0, 30}},
        {"an input shorter than the minimum becomes one track", {{3, 1}, {6, 2}}, 10, 300, {0, 10}},
        {"one track shorter than the minimum stays", {}, 10, 300, {0, 10}},
        {"minimum 0 merges nothing", {{1, 1}, {2, 1}, {3, 7}}, 5, 0, {0, 1, 2, 3, 5}},
        {"tracks of exactly the minimum stay", {{10, 1}, {20, 1}}, 30, 10, {0, 10, 20, 30}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cuts_with_min_length(r.gaps, r.sectors, r.mintrack), r.expected);
    }
}

TEST(TrackCuts, ExactTrackCountTakesTheLongestUsableGaps)
{
    const std::vector<track_gap> gaps{{10, 5}, {20, 9}, {30, 9}, {40, 2}, {50, 7}};
    struct row {
        const char* name;
        std::uint64_t mintrack;
        std::uint64_t tracks;
        cut_list expected;
        std::uint64_t found;
        bool enough;
    };
    const row rows[] = {
        {"of equal gaps the earlier", 0, 2, {0, 20, 60}, 1, true},
        {"two gaps of 9", 0, 3, {0, 20, 30, 60}, 2, true},
        {"then the 7", 0, 4, {0, 20, 30, 50, 60}, 3, true},
        // 20 first; 30 would leave 10, 50 would leave 10, 10 would leave 10; 40 leaves 20 and 20.
        {"gaps that leave a short track are skipped", 15, 3, {0, 20, 40, 60}, 2, true},
        {"too few usable gaps", 15, 5, {0, 20, 40, 60}, 2, false},
        {"more tracks than gaps", 0, 7, {0, 10, 20, 30, 40, 50, 60}, 5, false},
        {"one track", 0, 1, {0, 60}, 0, true},
        {"no count", 0, 0, {0, 60}, 0, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const counted_cuts got = cuts_for_track_count(gaps, 60, r.mintrack, r.tracks);
        EXPECT_EQ(got.cuts, r.expected);
        EXPECT_EQ(got.gaps_found, r.found);
        EXPECT_EQ(got.enough, r.enough);
    }
    EXPECT_EQ(cuts_for_track_count({}, 0, 300, 3).cuts, (cut_list{0, 0})) << "an empty input";
}

// Plain restatements of the merge and the choice, quadratic and obviously
// right, for comparison on random inputs.
cut_list merged_slowly(const std::vector<track_gap>& gaps, std::uint64_t sectors, std::uint64_t mintrack)
{
    cut_list cuts{0};
    std::vector<std::uint64_t> length{0};  // of the gap making each cut
    for (const track_gap& g : gaps) {
        cuts.push_back(g.cut);
        length.push_back(g.length);
    }
    cuts.push_back(sectors);
    length.push_back(0);
    while (cuts.size() > 2) {
        std::size_t shortest = 0;
        for (std::size_t k = 1; k + 1 < cuts.size(); ++k)
            if (cuts[k + 1] - cuts[k] < cuts[shortest + 1] - cuts[shortest])
                shortest = k;
        if (cuts[shortest + 1] - cuts[shortest] >= mintrack)
            break;
        std::size_t drop;
        if (shortest == 0)
            drop = 1;
        else if (shortest + 2 == cuts.size())
            drop = shortest;
        else
            drop = length[shortest] <= length[shortest + 1] ? shortest : shortest + 1;
        cuts.erase(cuts.begin() + static_cast<long>(drop));
        length.erase(length.begin() + static_cast<long>(drop));
    }
    return cuts;
}

cut_list chosen_slowly(const std::vector<track_gap>& gaps, std::uint64_t sectors, std::uint64_t mintrack,
                       std::uint64_t tracks)
{
    std::vector<bool> used(gaps.size(), false);
    cut_list taken{0, sectors};
    while (taken.size() < tracks + 1) {
        bool any = false;
        std::size_t best = 0;
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            if (used[i] || (any && gaps[i].length <= gaps[best].length))
                continue;
            best = i;
            any = true;
        }
        if (!any)
            break;
        used[best] = true;
        const std::uint64_t c = gaps[best].cut;
        std::size_t above = 0;
        while (taken[above] < c)
            ++above;
        if (c - taken[above - 1] >= mintrack && taken[above] - c >= mintrack)
            taken.insert(taken.begin() + static_cast<long>(above), c);
    }
    return taken;
}

std::vector<track_gap> random_gaps(std::uint64_t& state, std::size_t count, std::uint64_t& sectors)
{
    const auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % below;
    };
    std::vector<track_gap> gaps;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        at += 1 + next(600);
        // Few distinct lengths, so that ties are common.
        gaps.push_back({at, 30 + 10 * next(8)});
    }
    sectors = at + 1 + next(600);
    return gaps;
}

TEST(TrackCuts, RandomInputsAgreeWithPlainRestatements)
{
    std::uint64_t state = 99;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::uint64_t sectors = 0;
        const std::vector<track_gap> gaps = random_gaps(state, static_cast<std::size_t>(round % 60), sectors);
        const std::uint64_t mintrack = 100 * static_cast<std::uint64_t>(round % 7);
        EXPECT_EQ(cuts_with_min_length(gaps, sectors, mintrack), merged_slowly(gaps, sectors, mintrack));
        const std::uint64_t tracks = 1 + static_cast<std::uint64_t>(round % 13);
        const counted_cuts got = cuts_for_track_count(gaps, sectors, mintrack, tracks);
        EXPECT_EQ(got.cuts, chosen_slowly(gaps, sectors, mintrack, tracks));
        EXPECT_EQ(got.gaps_found + 2, got.cuts.size());
        EXPECT_EQ(got.enough, got.cuts.size() == tracks + 1);
    }
}

TEST(TrackCuts, TwentyThousandIntervals)
{
    std::uint64_t state = 7;
    std::uint64_t sectors = 0;
    const std::vector<track_gap> gaps = random_gaps(state, 20000, sectors);
    const cut_list merged = cuts_with_min_length(gaps, sectors, 300);
    ASSERT_GE(merged.size(), 2u);
    for (std::size_t k = 0; k + 1 < merged.size(); ++k)
        ASSERT_GE(merged[k + 1] - merged[k], 300u) << "track " << k;
    // Gaps 1 to 600 sectors apart: many tracks are short, and what stays are gaps' own cuts.
    EXPECT_LT(merged.size(), gaps.size() * 3 / 4);
    for (std::size_t k = 1; k + 1 < merged.size(); ++k)
        EXPECT_TRUE(std::binary_search(gaps.begin(), gaps.end(), track_gap{merged[k], 0},
                                       [](const track_gap& a, const track_gap& b) { return a.cut < b.cut; }));
    const counted_cuts counted = cuts_for_track_count(gaps, sectors, 300, 5000);
    EXPECT_TRUE(counted.enough);
    EXPECT_EQ(counted.cuts.size(), 5001u);
}

}  // namespace
