#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "silence/auto_threshold.h"

namespace {

using value_list = std::vector<std::uint16_t>;

// `count` sectors cycling through the values from..to: a noise floor when
// narrow, a song's spread when wide.
void add(value_list& v, unsigned from, unsigned to, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        v.push_back(static_cast<std::uint16_t>(from + i % (to - from + 1)));
}

// A linear fade from `top` to silence over `sectors`: a few sectors at every level.
void add_fade(value_list& v, unsigned top, std::size_t sectors)
{
    for (std::size_t i = 0; i < sectors; ++i)
        v.push_back(static_cast<std::uint16_t>(top * (sectors - i) / sectors));
}

TEST(ValueBin, LogScaleSixteenBinsAnOctave)
{
    int last = -1;
    for (unsigned v = 1; v <= 65535; ++v) {
        const int b = value_bin(v);
        ASSERT_GE(b, last) << v;
        const double exact = 16.0 * std::log2(v);
        ASSERT_LE(b, exact) << v;
        ASSERT_LT(exact - b, 2.4) << v;
        last = b;
    }
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(value_bin(1u << k), 16 * k);
    EXPECT_EQ(value_bin(65535), 255);
    // bin_floor is the first value whose bin is at or above, found here by search.
    for (int b = 0; b <= 255; ++b) {
        unsigned v = 1;
        while (value_bin(v) < b)
            ++v;
        ASSERT_EQ(bin_floor(b), v) << b;
    }
}

TEST(RaisedThreshold, AQuarterUpAndAtLeastOne)
{
    for (unsigned t = 0; t <= 100000; ++t)
        ASSERT_EQ(raised_threshold(t), std::max<unsigned>(t + 1, static_cast<unsigned>(std::ceil(1.25 * t)))) << t;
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
    const auto zeros = [](value_list& v) { v.insert(v.end(), 600, 0); };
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
    value_list zeros_and_songs(600, 0);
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

TEST(ChooseThreshold, OrderOfTheSectorsDoesNotMatter)
{
    value_list v;
    add(v, 25, 27, 400);
    add_fade(v, 9000, 225);
    add(v, 300, 9000, 5000);
    const unsigned t = choose_threshold(v, 30);
    std::reverse(v.begin(), v.end());
    EXPECT_EQ(choose_threshold(v, 30), t);
    std::rotate(v.begin(), v.begin() + 1234, v.end());
    EXPECT_EQ(choose_threshold(v, 30), t);
}

}  // namespace
