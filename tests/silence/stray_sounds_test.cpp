/*
 * Checks three steps of silence detection on short lists of sector values: smoothing away brief
 * quiet clicks, dropping sounds too short or too faint to be music, and counting gaps at each
 * threshold. The first two tests spell their input as patterns and compare with results worked out
 * by hand. The stray-sound table feeds smoothed values both to the interval finder and to the
 * filter behind it. The last test has no hand-made answers: it holds the gap table against the
 * interval finder itself, on generated lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "silence/gap_counts.h"
#include "silence/intervals.h"
#include "silence/stray_sounds.h"

namespace {

using value_list = std::vector<std::uint16_t>;

// Values from a pattern, a character a sector: '.' surface noise (20), 'c' a
// quiet click (400), 'C' a loud one (4000), 'm' music (8000).
kept_values from_pattern(const std::string& pattern)
{
    kept_values kept;
    // Any character other than c, C or m, not just '.', becomes noise of 20.
    for (const char c : pattern)
        kept.values.push_back(c == 'c' ? 400 : c == 'C' ? 4000 : c == 'm' ? 8000 : 20);
    return kept;
}

TEST(LastingValues, AQuietClickCountsAsTheSurfaceAroundIt)
{
    struct row {
        const char* name;
        std::string pattern;
        value_list expected;
    };
    // 20 dB is a factor of ten, so beside music of 8000 the limit is 800: a click of 400 is
    // levelled to 20, one of 4000 stays. Length matters too, as three sectors of 400 in a row are
    // kept.
    const row rows[] = {
        {"one sector", "..c..m", {20, 20, 20, 20, 20, 8000}},
        {"two sectors", ".cc..m", {20, 20, 20, 20, 20, 8000}},
        {"three sectors last", ".ccc.m", {20, 400, 400, 400, 20, 8000}},
        {"at the start", "c....m", {20, 20, 20, 20, 20, 8000}},
        {"at the end", "m...cc", {8000, 20, 20, 20, 20, 20}},
        {"within 20 dB of the loudest, a click stays", "..C..m", {20, 20, 4000, 20, 20, 8000}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(lasting_values(from_pattern(r.pattern)).values, r.expected);
    }
    EXPECT_TRUE(lasting_values(kept_values{}).values.empty());
    EXPECT_EQ(lasting_values(from_pattern("c.")).values, (value_list{400, 20})) << "too short for a run";
}

TEST(StraySounds, ShortFaintAndEdgeSoundsAreGap)
{
    struct row {
        const char* name;
        std::string pattern;
        // first sound, last sound, start, end of each interval that stays
        std::vector<std::vector<std::uint64_t>> intervals;
    };
    const std::string song(20, 'm');
    const std::string gap(12, '.');
    // An interval opens 4 sectors before its first sound and ends, exclusively, 4 after its last,
    // within the input. For two songs, sound in 12 to 31 gives 12 - 4 = 8 and 31 + 1 + 4 = 36; the
    // second end, 68, is cut to 64.
    const row rows[] = {
        // Threshold 100, delay 4, shortest sound 5 sectors.
        {"two songs", gap + song + gap + song, {{12, 31, 8, 36}, {44, 63, 40, 64}}},
        {"a thump of 4 in the gap", gap + song + gap + "mmmm" + gap + song,
         {{12, 31, 8, 36}, {60, 79, 56, 80}}},
        {"a loud click two sectors before the song", gap + song + "......C.." + song,
         {{12, 31, 8, 36}, {41, 60, 37, 61}}},
        {"and one after it", gap + song + "..C......" + song, {{12, 31, 8, 36}, {41, 60, 37, 61}}},
        {"a sound of 5 stays", gap + "mmmmm" + gap, {{12, 16, 8, 21}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The clicks of 4000 survive this smoothing, so trimming them off a song's edge is left to
        // without_stray_sounds.
        const kept_values lasting = lasting_values(from_pattern(r.pattern));
        const std::vector<sound_interval> in =
            without_stray_sounds(find_intervals(lasting, 100, 4), lasting, 100, 4, 5);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same k.
        ASSERT_EQ(in.size(), r.intervals.size());
        for (std::size_t k = 0; k < in.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(in[k].first_sound, r.intervals[k][0]);
            EXPECT_EQ(in[k].last_sound, r.intervals[k][1]);
            EXPECT_EQ(in[k].start, r.intervals[k][2]);
            EXPECT_EQ(in[k].end, r.intervals[k][3]);
        }
    }
    // Noise of a gap that only just reaches the threshold, beside music far
    // above it, is gap; the same noise with nothing louder is what there is.
    kept_values noise = from_pattern(gap + song + std::string(30, '.') + song);
    // Ten sectors, twice the shortest sound, so length cannot rule this noise out; only its level
    // beside the music can.
    for (std::size_t s = 40; s < 50; ++s)
        noise.values[s] = 110;
    EXPECT_EQ(without_stray_sounds(find_intervals(noise, 100, 4), noise, 100, 4, 5).size(), 2u);
    // Pushes the music below the threshold of 100, leaving the 110s as the only sound.
    for (std::uint16_t& v : noise.values)
        v = v == 8000 ? 60 : v;
    EXPECT_EQ(without_stray_sounds(find_intervals(noise, 100, 4), noise, 100, 4, 5).size(), 1u);
}

TEST(GapCounts, TheDetectorsGapsAtEveryThreshold)
{
    // Pseudo-random values, some runs held, a few lists of each shape.
    std::uint64_t seed = 7;
    // The fixed seed repeats the same lists on every run. The result comes from the high bits
    // because the low bits of such a generator repeat after short periods.
    const auto next = [&seed](unsigned bound) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((seed >> 33) % bound);
    };
    for (int list = 0; list < 12; ++list) {
        kept_values kept;
        const std::size_t length = list == 0 ? 0 : list == 1 ? 3 : 200 + next(400);
        while (kept.values.size() < length) {
            const auto v = static_cast<std::uint16_t>(next(list % 3 == 0 ? 60 : 300));
            kept.values.insert(kept.values.end(), 1 + next(list % 2 == 0 ? 3 : 25), v);
        }
        // The last run may overshoot the wanted length.
        kept.values.resize(length);
        // gaps_by_threshold receives only the values, so its counts must match whether or not this
        // is set.
        kept.short_last = list % 4 == 1;
        for (const unsigned delay : {1u, 4u, 30u}) {
            SCOPED_TRACE("list " + std::to_string(list) + ", delay " + std::to_string(delay));
            const std::vector<std::uint32_t> gaps = gaps_by_threshold(kept.values, delay);
            ASSERT_EQ(gaps.size(), 65537u);
            // Values stay below 300, so the last two thresholds lie above them all.
            for (unsigned t = 0; t <= 301; ++t) {
                const std::size_t intervals = find_intervals(kept, t, delay).size();
                // n intervals enclose n - 1 gaps; the test for zero keeps the unsigned subtraction
                // from wrapping.
                ASSERT_EQ(gaps[t], intervals > 0 ? intervals - 1 : 0) << "threshold " << t;
            }
            // No 16-bit value can reach 65536.
            EXPECT_EQ(gaps[65536], 0u) << "all silent";
        }
    }
}

}  // namespace
