/*
 * Checks gap detection and track planning on synthetic albums, where the place of each gap is
 * known because the album was built with it. A layout is built into samples, the samples are
 * reduced to one silence value per sector, and the tests look for cuts in those values and compare
 * them with the built gaps. The main set of albums is built once and shared read-only by the
 * tests. One test checks the built albums themselves, and the results of the others mean little if
 * it fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "silence/auto_threshold.h"
#include "silence/track_cuts.h"
#include "silence/track_plan.h"
#include "support/albums.h"
#include "support/audio_fixtures.h"

namespace {

// Ties together what was asked for, the samples and true gap positions that came of it, and the
// per-sector values that are all the detector sees.
struct analysed_album {
    album_layout layout;
    built_album built;
    kept_values kept;
};

// Keeps the order of the layouts, which the comparison of test_albums()[2] with albums()[2] relies
// on.
std::vector<analysed_album> analysed(const std::vector<album_layout>& layouts)
{
    std::vector<analysed_album> all;
    for (const album_layout& s : layouts) {
        built_album b = build_album(s);
        // Has to come before the move in the next line, which empties `b`.
        kept_values k = album_values(b);
        all.push_back({s, std::move(b), std::move(k)});
    }
    return all;
}

const std::vector<analysed_album>& albums()
{
    // Built at the first call and kept for the whole program, so references and pointers into it
    // stay valid.
    static const std::vector<analysed_album> all = analysed(test_albums());
    return all;
}

TEST(Albums, BuiltAsDescribed)
{
    for (const analysed_album& a : albums()) {
        SCOPED_TRACE(a.layout.name);
        const built_album& b = a.built;
        EXPECT_EQ(b.samples.size(), 2 * b.frames);
        // Rounds up to whole sectors of 588 frames: 589 frames make (589 + 587) / 588 = 2 sectors.
        EXPECT_EQ(b.sectors, (b.frames + 587) / 588);
        EXPECT_EQ(b.frames % 588 != 0, a.layout.partial_end);
        EXPECT_EQ(a.kept.short_last, a.layout.partial_end);
        // The loops below index layout and built lists side by side, so a difference in size must
        // stop the test here.
        ASSERT_EQ(b.gaps.size(), a.layout.gaps.size());
        ASSERT_EQ(b.track_frames.size(), a.layout.tracks.size());
        for (std::size_t k = 0; k < b.gaps.size(); ++k) {
            SCOPED_TRACE("gap " + std::to_string(k));
            const sector_span& g = b.gaps[k];
            // `last` is inclusive, hence the + 1. At 75 sectors a second, a gap of 1.8 seconds is
            // 135 sectors; one sector of slack allows for gap edges that fall inside a sector.
            EXPECT_NEAR(static_cast<double>(g.last + 1 - g.first), 75 * a.layout.gaps[k].seconds, 1.0);
            EXPECT_GE(g.first * 588, b.track_frames[k].second) << "after the track before";
            EXPECT_LE((g.last + 1) * 588, b.track_frames[k + 1].first) << "before the next track";
            const double expected_db = g.sound == gap_sound::noise_70   ? -70
                                       : g.sound == gap_sound::noise_60 ? -60
                                       : g.sound == gap_sound::noise_50 ? -50
                                                                        : -1000;
            // Digital zero has no finite level in dB, so it is checked sector by sector for a
            // value of exactly 0, and the -1000 above is never compared.
            if (g.sound == gap_sound::digital_zero) {
                for (std::uint64_t s = g.first; s <= g.last; ++s)
                    ASSERT_EQ(a.kept.values[s], 0u) << s;
            } else {
                EXPECT_NEAR(rms_db(b.samples, g.first * 588, (g.last + 1) * 588), expected_db, 0.2);
            }
        }
        for (std::size_t k = 0; k < b.track_frames.size(); ++k) {
            const album_track& t = a.layout.tracks[k];
            // A fade or a pause pulls the RMS of a whole track below its nominal level, so only
            // plain tracks are measured.
            if (t.fade_out_seconds == 0 && t.pause_seconds == 0) {
                SCOPED_TRACE("track " + std::to_string(k));
                EXPECT_NEAR(rms_db(b.samples, b.track_frames[k].first, b.track_frames[k].second), t.level_db, 0.1);
            }
        }
    }
    // The same samples on every build.
    EXPECT_EQ(build_album(test_albums()[2]).samples, albums()[2].built.samples);
}

TEST(Albums, AFixedThresholdFindsTheBuiltGapsInEachMode)
{
    // Above white noise at -50 dB (a mean deviation near 83), below the quietest song.
    constexpr unsigned threshold = 150;
    for (const analysed_album& a : albums())
        for (const gap_mode mode : every_mode) {
            SCOPED_TRACE(a.layout.name + ", " + mode_name(mode));
            // Runs the steps one by one with a given threshold, so a failure here points at the
            // detection and not at the choice of threshold. The 30 is in sectors, 0.4 seconds.
            const std::vector<sound_interval> intervals = find_intervals(a.kept, threshold, 30);
            expect_one_cut_in_each(cuts_at_gaps(gaps_between(intervals, mode), a.built.sectors), a.built.gaps,
                                   a.built.sectors);
        }
}

TEST(Albums, TheAutomaticThresholdFindsTheBuiltGapsOnEveryAlbum)
{
    for (const analysed_album& a : albums())
        for (const gap_mode mode : every_mode) {
            SCOPED_TRACE(a.layout.name + ", " + mode_name(mode));
            track_request r;
            r.auto_threshold = true;
            r.mode = mode;
            // Zero turns off the merging of short tracks, which would otherwise drop real gaps
            // from the album with short tracks.
            r.mintrack = 0;
            const track_plan plan = plan_tracks(a.kept, r);
            expect_one_cut_in_each(plan.cuts, a.built.gaps, a.built.sectors);
        }
}

TEST(Albums, AnExactCountTakesTheLongestGaps)
{
    // Songs with pauses: every pause is a gap to the detector, shorter than
    // the gaps between the songs, so the songs' count picks the built gaps.
    for (const analysed_album& a : analysed(pause_albums())) {
        std::uint64_t longest_pause = 0;
        std::uint64_t shortest_gap = UINT64_MAX;
        for (const sector_span& p : a.built.pauses)
            longest_pause = std::max(longest_pause, p.last + 1 - p.first);
        for (const sector_span& g : a.built.gaps)
            shortest_gap = std::min(shortest_gap, g.last + 1 - g.first);
        // A precondition of the test: taking the longest gaps picks the right ones only if the two
        // kinds differ clearly. Four sectors leave room for detected edges that are slightly off
        // the built ones.
        ASSERT_GT(shortest_gap, longest_pause + 4);
        for (const gap_mode mode : every_mode) {
            SCOPED_TRACE(a.layout.name + ", " + mode_name(mode));
            track_request r;
            r.auto_threshold = true;
            r.mode = mode;
            r.mintrack = 0;
            // Without a count, the pauses cut the songs too.
            EXPECT_EQ(plan_tracks(a.kept, r).cuts.size(), a.built.gaps.size() + a.built.pauses.size() + 2);
            // The same request with only the count added, so the count alone must make the pauses
            // drop out. The 2 added above stands for the cuts at the start and end of the album.
            r.tracks = a.layout.tracks.size();
            const track_plan plan = plan_tracks(a.kept, r);
            EXPECT_TRUE(plan.enough);
            expect_one_cut_in_each(plan.cuts, a.built.gaps, a.built.sectors);
        }
    }
    // A threshold under the gaps' noise is raised until they are silent.
    for (const analysed_album& a : albums()) {
        SCOPED_TRACE(a.layout.name);
        track_request r;
        // With 1 only digital zero is silent, so gaps filled with noise are missed at first and
        // the count cannot be reached without a higher threshold.
        r.threshold = 1;
        r.mintrack = 0;
        r.tracks = a.layout.tracks.size();
        const track_plan plan = plan_tracks(a.kept, r);
        EXPECT_TRUE(plan.enough);
        expect_one_cut_in_each(plan.cuts, a.built.gaps, a.built.sectors);
    }
}

TEST(Albums, ShortTracksMergeAcrossTheirShorterGap)
{
    const analysed_album* album = nullptr;
    for (const analysed_album& a : albums())
        if (a.layout.name == "short tracks")
            album = &a;
    // Stops the test before the pointer is used if no album has that name.
    ASSERT_NE(album, nullptr);
    const built_album& b = album->built;
    // Tracks of 10, 1, 9 and 2 seconds; gaps of 1.8, 1 and 1.5. The second track
    // with both gaps around it is under 4 seconds, so is the last with its
    // gap: the second merges across its shorter gap (the second), the last
    // across its only one (the third). Only the first gap stays.
    ASSERT_EQ(b.gaps.size(), 3u);
    const auto length = [](const sector_span& g) { return g.last + 1 - g.first; };
    ASSERT_LT(length(b.gaps[1]), length(b.gaps[0]));
    // The second track with both gaps: about 1.8 + 1 + 1 = 3.8 seconds, 285 sectors, under the
    // minimum of 300. The last with its gap is about 3.5 seconds. If the layout changed, these
    // checks would fail before the merging is judged.
    ASSERT_LT(b.gaps[1].last + 1 - b.gaps[0].first, 300u);
    ASSERT_LT(b.sectors - b.gaps[2].first, 300u);
    for (const gap_mode mode : every_mode) {
        SCOPED_TRACE(mode_name(mode));
        track_request r;
        r.auto_threshold = true;
        r.mode = mode;  // the minimum of 300 sectors is the default
        expect_one_cut_in_each(plan_tracks(album->kept, r).cuts, {b.gaps[0]}, b.sectors);
    }
}

}  // namespace
