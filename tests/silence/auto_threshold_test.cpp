#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "silence/auto_threshold.h"
#include "silence/detect.h"
#include "support/record_sides.h"

namespace {

// Values, and which of them sound like noise, as a run keeps them.
using value_list = kept_values;

void push(value_list& v, unsigned value, bool noise)
{
    v.values.push_back(static_cast<std::uint16_t>(value));
    v.noisy.push_back(noise && value <= noise_ceiling);
}

// `count` sectors cycling through the values from..to: a noise floor when
// narrow, a song's spread when wide. Quiet ones sound like noise unless `tonal`.
void add(value_list& v, unsigned from, unsigned to, std::size_t count, bool tonal = false)
{
    for (std::size_t i = 0; i < count; ++i)
        push(v, from + static_cast<unsigned>(i % (to - from + 1)), !tonal);
}

// A linear fade of a song from `top` to silence over `sectors`: a few sectors at every level.
void add_fade(value_list& v, unsigned top, std::size_t sectors)
{
    for (std::size_t i = 0; i < sectors; ++i)
        push(v, static_cast<unsigned>(top * (sectors - i) / sectors), false);
}

void add_zeros(value_list& v, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        push(v, 0, true);
}

TEST(ChooseThreshold, GapsOfEveryKind)
{
    struct row {
        const char* name;
        value_list values;
        unsigned above;  // the threshold must exceed this (the loudest gap sector)
        unsigned at_most;  // and stay at or under this (the quietest song sector)
    };
    const auto album = [](std::initializer_list<void (*)(value_list&)> parts) {
        value_list v;
        for (auto part : parts)
            part(v);
        return v;
    };
    const auto songs = [](value_list& v) {
        add(v, 300, 900, 3000);
        add(v, 2500, 9000, 5000);
    };
    const auto zeros = [](value_list& v) { add_zeros(v, 600); };
    const auto floor8 = [](value_list& v) { add(v, 8, 9, 400); };
    const auto floor26 = [](value_list& v) { add(v, 25, 27, 400); };
    const auto floor83 = [](value_list& v) { add(v, 81, 88, 400); };
    const auto fades = [](value_list& v) {
        add_fade(v, 9000, 225);
        add_fade(v, 900, 225);
        add_fade(v, 3000, 150);
    };
    const row rows[] = {
        {"digital zero only: only zero is silent", album({zeros, songs}), 0, 1},
        {"no gaps at all", album({songs}), 0, 1},
        {"an empty input", {}, 0, 1},
        {"a noise floor at -70 dB", album({floor8, songs}), 9, 299},
        {"a noise floor at -60 dB with zero gaps beside it", album({zeros, floor26, songs}), 27, 299},
        {"a noise floor at -50 dB", album({floor83, songs}), 88, 299},
        // The loudest floor decides, so that gaps of each level are silent.
        {"noise floors at three levels", album({floor8, floor26, floor83, zeros, songs}), 88, 299},
        {"fade-outs through every level", album({floor26, fades, songs}), 27, 299},
        {"fade-outs into digital zero", album({zeros, fades, songs}), 0, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const unsigned t = choose_threshold(r.values, 30);
        EXPECT_GT(t, r.above);
        EXPECT_LE(t, r.at_most);
        // Put near the floor: at most the geometric middle between the floor and the songs.
        if (r.above > 0) {
            EXPECT_LE(1.0 * t * t, 1.0 * r.above * 300) << t;
        }
    }
}

TEST(ChooseThreshold, QuietSongsAreNoNoiseFloor)
{
    // Gaps a small share: a split into two classes would land between the quiet
    // and the loud songs. The floor is below both.
    value_list trap;
    add(trap, 20, 27, 300);
    add(trap, 245, 900, 4000);
    add(trap, 3000, 9000, 6000);
    const unsigned t = choose_threshold(trap, 30);
    EXPECT_GT(t, 27u);
    EXPECT_LE(t, 245u);

    // Without a noise floor a quiet song's mode, however narrow and however
    // clear of the loud ones, is music: only zero may be silent.
    value_list zeros_and_songs;
    add_zeros(zeros_and_songs, 600);
    add(zeros_and_songs, 250, 260, 3000);
    add(zeros_and_songs, 3000, 9000, 6000);
    EXPECT_EQ(choose_threshold(zeros_and_songs, 30), 1u);
}

TEST(ChooseThreshold, AFloorMustHoldADelaysWorthOfSectors)
{
    value_list v;
    add(v, 8, 9, 25);
    add(v, 300, 9000, 5000);
    EXPECT_EQ(choose_threshold(v, 30), 1u) << "25 sectors cannot make a gap of 30";
    EXPECT_GT(choose_threshold(v, 20), 9u);
}

TEST(ChooseThreshold, WhereTheValuesRestCountsNotHowManyThereAre)
{
    const auto songs = [](value_list& v, std::size_t count) { add(v, 2500, 9000, count); };
    // A gap's worth of the floor's values, together or spread over the songs.
    value_list together;
    songs(together, 3000);
    add(together, 25, 27, 120);
    songs(together, 3000);
    value_list spread;
    for (int k = 0; k < 120; ++k) {
        songs(spread, 50);
        add(spread, 25, 27, 1);
    }
    EXPECT_GT(choose_threshold(together, 30), 27u);
    EXPECT_EQ(choose_threshold(spread, 30), 1u) << "no gap can be made of them";

    // A quiet passage as long as the side, resting as steadily as noise
    // does, moves the floor no more than a short one would.
    value_list short_passage;
    add(short_passage, 25, 27, 150);
    add(short_passage, 245, 255, 300, true);
    songs(short_passage, 2000);
    value_list long_passage = short_passage;
    add(long_passage, 245, 255, 20000, true);
    EXPECT_EQ(choose_threshold(long_passage, 30), choose_threshold(short_passage, 30));
    EXPECT_LT(choose_threshold(long_passage, 30), 245u);

    // Notes that fall 30 dB before the next, over and over: no floor of their own.
    value_list notes;
    add_zeros(notes, 600);
    for (int k = 0; k < 60; ++k)
        for (int i = 0; i < 50; ++i)
            push(notes, static_cast<unsigned>(3000 * std::pow(10.0, -1.5 * i / 50)), false);
    EXPECT_EQ(choose_threshold(notes, 30), 1u) << "digital zero alone is silent";
}

TEST(EstimateFloor, TheLowestRestingLevelAndLouderPlainNoise)
{
    value_list v;
    add_zeros(v, 300);
    add(v, 2, 3, 300);      // a converter's own noise before the needle drops
    add(v, 20, 32, 300);    // a surface with rumble: not tight
    add(v, 300, 900, 2000);
    add(v, 40, 60, 300);    // louder, resting, but not as tight as plain noise
    add(v, 300, 900, 2000);
    add(v, 80, 82, 300, true);  // a quiet passage of held notes: tight, but they change slowly
    add(v, 300, 900, 2000);
    const floor_estimate e = estimate_floor(v, 30);
    EXPECT_TRUE(e.found);
    EXPECT_GE(e.floor, 20u);
    EXPECT_LE(e.floor, 32u);
    EXPECT_EQ(e.top_floor, e.floor) << "the lowest floor sets the threshold";
    EXPECT_LT(e.threshold, 80u) << "the quiet passage sounds";
    // Now plain noise, tight, 10 dB up: gaps of noise at another level.
    add(v, 80, 82, 300);
    add(v, 300, 900, 2000);
    const floor_estimate two = estimate_floor(v, 30);
    EXPECT_EQ(two.floor, e.floor);
    EXPECT_GE(two.top_floor, 80u);
    EXPECT_GT(two.threshold, 82u);
    EXPECT_LE(two.threshold, 300u);
    // Nothing rests: no floor.
    value_list music;
    add(music, 300, 900, 3000);
    EXPECT_FALSE(estimate_floor(music, 30).found);
    EXPECT_EQ(estimate_floor(music, 30).threshold, 1u);
}

// Levels in dB of silence values.
double level(unsigned v)
{
    return 20 * std::log10(v / 32768.0);
}

TEST(EstimateFloor, RecordSides)
{
    for (const side_layout& l : test_sides()) {
        SCOPED_TRACE(l.name);
        const built_side side = build_side(l);
        value_list values;
        for (std::size_t first = 0; first < side.samples.size(); first += 1176) {
            const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(1176, side.samples.size() - first));
            const unsigned value = silence_value(side.samples.data() + first, count);
            push(values, value, sounds_like_noise(side.samples.data() + first, count, value));
        }
        const floor_estimate e = estimate_floor(values, 30);
        ASSERT_TRUE(e.found);
        // The mean deviation of noise lies some 2 dB under its RMS, rumble raises it.
        EXPECT_NEAR(level(e.floor), side.surface_db, 3);
        EXPECT_EQ(e.top_floor, e.floor) << "one surface";
        // A margin of 4 to 7 dB above it, well below the quietest music.
        EXPECT_GE(level(e.threshold) - level(e.floor), 4 - 0.5);
        EXPECT_LE(level(e.threshold) - level(e.floor), 7 + 0.5);
        EXPECT_LT(level(e.threshold), side.quietest_music_db - 3);
    }
}

}  // namespace
