#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "silence/detect.h"
#include "silence/intervals.h"

namespace {

// An input described per sector by its silence value: a sector of left +v,
// right -v has mean 0 and deviation exactly v. The last sector may be short.
struct valued_input {
    std::vector<unsigned> values;
    bool short_last = false;
};

std::vector<std::int16_t> samples_of(const valued_input& in)
{
    std::vector<std::int16_t> s;
    for (std::size_t i = 0; i < in.values.size(); ++i) {
        const int frames = in.short_last && i + 1 == in.values.size() ? 97 : 588;
        for (int f = 0; f < frames; ++f) {
            s.push_back(static_cast<std::int16_t>(in.values[i]));
            s.push_back(static_cast<std::int16_t>(-static_cast<int>(in.values[i])));
        }
    }
    return s;
}

struct printed_interval {
    long start;
    long end;
    bool operator==(const printed_interval&) const = default;
};

// The online detector run as the sector loop runs it, the intervals it closes.
std::vector<printed_interval> online(const std::vector<std::int16_t>& samples, unsigned threshold, unsigned delay)
{
    silence_detector det;
    std::vector<printed_interval> found;
    unsigned char buffer[2 * 2352];
    std::size_t at = 0;
    for (;;) {
        const std::size_t count = std::min<std::size_t>(1176, samples.size() - at);
        if (count > 0)
            std::memcpy(buffer, samples.data() + at, 2 * count);
        at += count;
        const bool at_eof = count < 1176;
        const silence_step step =
            silence_cut_step(buffer, static_cast<std::uint32_t>(2 * count), at_eof, threshold, delay, det);
        if (step.line.closed)
            found.push_back({static_cast<long>(step.line.start), static_cast<long>(step.line.end)});
        if (at_eof)
            return found;
    }
}

// The values a run keeps: silence_value of each chunk that held samples.
kept_values kept_of(const std::vector<std::int16_t>& samples)
{
    kept_values kept;
    for (std::size_t at = 0; at < samples.size(); at += 1176) {
        const std::size_t count = std::min<std::size_t>(1176, samples.size() - at);
        kept.values.push_back(static_cast<std::uint16_t>(silence_value(samples.data() + at, static_cast<std::uint32_t>(count))));
        kept.short_last = count < 1176;
    }
    return kept;
}

// Every interval holds the sound sectors from the first one at or after its
// start up to the next interval's first, and the first and last of them are
// the interval's own; no sound sector is left outside.
void expect_sound_sectors_right(const std::vector<sound_interval>& got, const kept_values& kept, unsigned threshold)
{
    const std::size_t n = kept.values.size();
    const auto sound = [&](std::size_t s) { return kept.values[s] >= threshold; };
    std::size_t s = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE("interval " + std::to_string(k));
        for (; s < n && !sound(s); ++s)
            EXPECT_LT(s, got[k].first_sound);
        ASSERT_LT(s, n) << "an interval with no sound sector";
        EXPECT_EQ(got[k].first_sound, s);
        EXPECT_GE(got[k].first_sound, got[k].start);
        std::size_t last = s;
        const std::size_t limit = k + 1 < got.size() ? got[k + 1].first_sound : n;
        for (; s < limit; ++s)
            if (sound(s))
                last = s;
        EXPECT_EQ(got[k].last_sound, last);
    }
    for (; s < n; ++s)
        EXPECT_FALSE(sound(s)) << "sound sector " << s << " outside every interval";
}

// Returns the number of intervals found.
std::size_t expect_same_as_online(const valued_input& in, unsigned threshold, unsigned delay)
{
    const std::vector<std::int16_t> samples = samples_of(in);
    const kept_values kept = kept_of(samples);
    EXPECT_EQ(kept.short_last, in.short_last);
    const std::vector<sound_interval> got = find_intervals(kept, threshold, delay);
    std::vector<printed_interval> as_printed;
    for (const sound_interval& i : got)
        as_printed.push_back({static_cast<long>(i.start), static_cast<long>(i.end)});
    EXPECT_EQ(as_printed, online(samples, threshold, delay));
    expect_sound_sectors_right(got, kept, threshold);
    return got.size();
}

// '1' a sound sector (value 1000), '.' digital zero, 't' just at the
// threshold (sound), 'u' just under it (silent).
valued_input from_pattern(const std::string& pattern, unsigned threshold, bool short_last)
{
    valued_input in;
    for (const char c : pattern)
        in.values.push_back(c == '1' ? 1000 : c == 't' ? threshold : c == 'u' ? threshold - 1 : 0);
    in.short_last = short_last && !pattern.empty();
    return in;
}

TEST(FindIntervals, HandBuiltInputsMatchTheOnlineDetector)
{
    struct row {
        const char* name;
        std::string pattern;
        unsigned delay;
    };
    const row rows[] = {
        {"worked example: touching silence shortens nothing", "..1111.......11..", 3},
        {"worked example: the second interval starts at the first one's end", "1111....11", 3},
        {"empty input", "", 3},
        {"silent throughout", "..........", 3},
        {"sound throughout", "1111111111", 3},
        {"leading silence longer than the delay", ".....111", 3},
        {"a long silence closes once", "1..........", 3},
        {"silence of twice the delay: intervals touch", "1......1", 3},
        {"at the threshold is sound, under it silent", "uutuuuuutt", 2},
        {"delay 1", "11.11.1", 1},
        {"sound in the last sector", "......1", 2},
        {"one sound sector", "1", 30},
    };
    for (const row& r : rows)
        for (const bool short_last : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (short_last ? ", short last sector" : ", whole last sector"));
            expect_same_as_online(from_pattern(r.pattern, 40, short_last), 40, r.delay);
        }
}

TEST(FindIntervals, ShortLastChunk)
{
    struct row {
        const char* name;
        std::string pattern;
        unsigned delay;
        std::vector<std::uint64_t> starts_ends;  // worked by hand
    };
    const row rows[] = {
        // The short chunk carries the end: it stays outside the open interval.
        {"sound up to a short sound chunk", "111", 3, {0, 2}},
        // Its value still opens an interval: one that starts where it ends.
        {"a short sound chunk right after a close", "1.1", 1, {0, 2, 2, 2}},
        // Its silence still counts towards the delay.
        {"a short silent chunk closes the interval", "1..", 2, {0, 3}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const valued_input in = from_pattern(r.pattern, 40, true);
        const kept_values kept = kept_of(samples_of(in));
        std::vector<std::uint64_t> got;
        for (const sound_interval& i : find_intervals(kept, 40, r.delay)) {
            got.push_back(i.start);
            got.push_back(i.end);
        }
        EXPECT_EQ(got, r.starts_ends);
        expect_same_as_online(in, 40, r.delay);
    }
}

TEST(FindIntervals, RandomInputsMatchTheOnlineDetectorForDelaysUpTo40)
{
    std::uint64_t state = 12345;
    const auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % below;
    };
    std::size_t intervals = 0;
    for (unsigned delay = 1; delay <= 40; ++delay)
        for (int round = 0; round < 5; ++round) {
            const unsigned threshold = 1 + static_cast<unsigned>(next(60));
            valued_input in;
            const std::size_t sectors = next(4 * delay + 60);
            // Runs of silence and sound around the delay's length, values on
            // both sides of the threshold and at it.
            while (in.values.size() < sectors) {
                const bool sound = next(2) == 0;
                const std::uint64_t run = 1 + next(sound ? 8 : 3 * delay);
                for (std::uint64_t i = 0; i < run; ++i) {
                    const unsigned below = threshold > 1 ? static_cast<unsigned>(next(threshold)) : 0;
                    in.values.push_back(sound ? threshold + static_cast<unsigned>(next(3)) * 500 : below);
                }
            }
            in.values.resize(sectors);
            in.short_last = sectors > 0 && next(2) == 0;
            SCOPED_TRACE("delay " + std::to_string(delay) + ", round " + std::to_string(round));
            intervals += expect_same_as_online(in, threshold, delay);
        }
    EXPECT_GT(intervals, 200u) << "the inputs must make many intervals to compare";
}

TEST(FindIntervals, ThresholdZeroMakesEverySectorSound)
{
    const kept_values kept{{0, 0, 0}, false};
    const std::vector<sound_interval> got = find_intervals(kept, 0, 2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].start, 0u);
    EXPECT_EQ(got[0].end, 3u);
}

}  // namespace
