#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "silence/auto_threshold.h"
#include "silence/stray_sounds.h"
#include "silence/track_cuts.h"
#include "silence/track_plan.h"

namespace {

using cut_list = std::vector<std::uint64_t>;

// Three songs of 500 sectors (value 400) with gaps of 100 sectors at `gap_value`.
kept_values three_songs(std::uint16_t gap_value)
{
    kept_values kept;
    for (int song = 0; song < 3; ++song) {
        if (song > 0)
            kept.values.insert(kept.values.end(), 100, gap_value);
        kept.values.insert(kept.values.end(), 500, 400);
    }
    return kept;
}

TEST(PlanTracks, OneTrackPerIntervalAtTheGivenThreshold)
{
    track_request r;  // threshold 10, delay 30, append
    const track_plan plan = plan_tracks(three_songs(0), r);
    EXPECT_EQ(plan.threshold, 10u);
    EXPECT_FALSE(plan.threshold_auto);
    ASSERT_EQ(plan.intervals.size(), 3u);
    // Songs at 0, 600, 1200; each interval opens 30 sectors early (but the first).
    EXPECT_EQ(plan.cuts, (cut_list{0, 570, 1170, 1700}));
    EXPECT_EQ(plan.input_sectors, 1700u);
    EXPECT_EQ(plan.gaps_found, 2u);
    EXPECT_TRUE(plan.enough);
}

TEST(PlanTracks, ExactCountRaisesTheThresholdUntilTheGapsAreSilent)
{
    track_request r;
    r.threshold = 10;
    r.tracks = 3;
    // The gaps' noise at 20 is sound at 10: the threshold goes to the first
    // at which it is silent.
    const unsigned expected = 21;
    const track_plan plan = plan_tracks(three_songs(20), r);
    EXPECT_EQ(plan.threshold, expected);
    EXPECT_EQ(plan.cuts, (cut_list{0, 570, 1170, 1700}));
    EXPECT_TRUE(plan.enough);
    EXPECT_EQ(plan.gaps_found, 2u);

    // Five tracks cannot be had: the plan keeps the threshold that found the most gaps.
    r.tracks = 5;
    const track_plan short_of = plan_tracks(three_songs(20), r);
    EXPECT_FALSE(short_of.enough);
    EXPECT_EQ(short_of.gaps_found, 2u);
    EXPECT_EQ(short_of.threshold, expected);
}

// Songs of `song` over a floor of `gap` (both steady values) with 100-sector
// gaps, or noise of values from `from` to `to`, as a generator of its own.
kept_values noise(std::size_t sectors, unsigned from, unsigned to, std::uint64_t seed)
{
    kept_values kept;
    for (std::size_t i = 0; i < sectors; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        kept.values.push_back(static_cast<std::uint16_t>(from + (seed >> 33) % (to - from + 1)));
    }
    return kept;
}

TEST(PlanTracks, ExactCountTakesTheSmallestThresholdThatServes)
{
    struct row {
        const char* name;
        kept_values kept;
        unsigned from;  // the threshold given
        std::uint64_t tracks;
        std::uint64_t mintrack;
        bool serves;  // some threshold gives the tracks
    };
    kept_values steps(three_songs(7600));
    for (std::uint16_t& v : steps.values)
        v = v == 400 ? 8000 : v;
    const row rows[] = {
        // Raising by quarters goes from 6623 to 8279, past the gaps (7600) and the songs (8000).
        {"songs just above their gaps", steps, 6623, 3, 300, true},
        {"noise, tracks of 4 s", noise(4000, 7000, 8500, 1), 6623, 4, 300, true},
        {"noise, any tracks", noise(3000, 20, 40, 2), 10, 6, 0, true},
        {"noise, more tracks than any threshold gives", noise(800, 100, 140, 3), 50, 40, 20, false},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(w.name);
        track_request r;
        r.threshold = w.from;
        r.tracks = w.tracks;
        r.mintrack = w.mintrack;
        const track_plan found = plan_tracks(w.kept, r);
        // Each threshold in turn, from its own intervals: the first that
        // serves, and the most gaps any gives.
        const unsigned largest = *std::max_element(w.kept.values.begin(), w.kept.values.end());
        unsigned first = 0;
        std::uint64_t most = 0;
        const kept_values lasting = lasting_values(w.kept);
        for (unsigned t = w.from; t <= largest + 1 && first == 0; ++t) {
            const std::vector<sound_interval> in =
                without_stray_sounds(find_intervals(lasting, t, r.delay), lasting, t, r.delay, r.minsound);
            const counted_cuts c = cuts_for_track_count(gaps_between(in, r.mode), w.kept.values.size(),
                                                        w.mintrack, w.tracks);
            if (c.enough)
                first = t;
            most = std::max(most, c.gaps_found);
        }
        EXPECT_EQ(first != 0, w.serves);
        EXPECT_EQ(found.enough, first != 0);
        if (first != 0) {
            EXPECT_EQ(found.threshold, first);
        } else {
            EXPECT_EQ(found.gaps_found, most);
        }
    }
}

TEST(PlanTracks, ExactCountAtAThresholdThatAlreadyServes)
{
    track_request r;
    r.tracks = 2;
    r.mode = gap_mode::prepend;
    const track_plan plan = plan_tracks(three_songs(0), r);
    EXPECT_EQ(plan.threshold, 10u) << "not raised";
    // Equal gaps: the earlier; its cut at the end of the first interval.
    EXPECT_EQ(plan.cuts, (cut_list{0, 530, 1700}));
    EXPECT_TRUE(plan.enough);
}

TEST(PlanTracks, AutomaticThreshold)
{
    track_request r;
    r.auto_threshold = true;
    r.threshold = 1000;  // ignored
    const kept_values kept = three_songs(20);
    const track_plan plan = plan_tracks(kept, r);
    EXPECT_TRUE(plan.threshold_auto);
    EXPECT_EQ(plan.threshold, choose_threshold(kept, r.delay));
    EXPECT_EQ(plan.cuts, (cut_list{0, 570, 1170, 1700}));
}

TEST(PlanTracks, ShortTracksMergeWithoutACount)
{
    track_request r;
    r.mintrack = 600;
    // Tracks of 570, 600 and 530 sectors: the first merges across its only gap,
    // then the last, shorter than 600, across its own.
    EXPECT_EQ(plan_tracks(three_songs(0), r).cuts, (cut_list{0, 1700}));
    r.mintrack = 530;
    EXPECT_EQ(plan_tracks(three_songs(0), r).cuts, (cut_list{0, 570, 1170, 1700}));
}

TEST(ImageTracks, EachTrackKnowsItsSoundAndTheGapBeforeIt)
{
    // Songs at 0-499, 600-1099, 1200-1699: intervals [0, 530), [570, 1130), [1170, 1700).
    for (const gap_mode mode : {gap_mode::append, gap_mode::prepend, gap_mode::middle}) {
        track_request r;
        r.mode = mode;
        r.mintrack = 0;
        const track_plan plan = plan_tracks(three_songs(0), r);
        const std::vector<plan_track> tracks = image_tracks(plan, mode);
        ASSERT_EQ(tracks.size(), 3u);
        const std::uint64_t cut1 = mode == gap_mode::append ? 570 : mode == gap_mode::prepend ? 530 : 550;
        EXPECT_EQ(tracks[0].cut, 0u);
        EXPECT_EQ(tracks[0].sound_start, 0u);
        EXPECT_EQ(tracks[0].gap_start, -1);
        EXPECT_EQ(tracks[1].cut, cut1);
        EXPECT_EQ(tracks[1].sound_start, 570u);
        EXPECT_EQ(tracks[1].gap_start, 530);
        EXPECT_EQ(tracks[2].sound_start, 1170u);
        EXPECT_EQ(tracks[2].gap_start, 1130);
    }
    // A merged track keeps the sound of its first interval; the gap given up is not one of its own.
    kept_values kept = three_songs(0);
    kept.values.resize(700);  // the second song cut to 100 sectors
    track_request r;
    r.mintrack = 200;
    const track_plan merged = plan_tracks(kept, r);
    ASSERT_EQ(merged.cuts, (cut_list{0, 700}));
    const std::vector<plan_track> one = image_tracks(merged, gap_mode::append);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].gap_start, -1);
}

}  // namespace
