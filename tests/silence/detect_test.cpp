/*
 * Checks silence detection on 16-bit stereo samples, from the value of a single chunk up to the
 * cut lines of a whole run. The value and noise tests call their functions on plain sample arrays,
 * while the threshold and interval tests go through a byte buffer, since the detector takes bytes.
 * A helper loop passes a run through one detector object, whose state lives from call to call, and
 * keeps the text of each step. An interval test therefore needs a fresh detector, or one preset on
 * purpose, and has to feed its sectors in order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "silence/detect.h"
#include "silence/report.h"
#include "silence_fixtures.h"

namespace {

using silence_fixtures::constant_sector;
using silence_fixtures::from_pattern;

// A sector buffer as the sector loop owns it: two sectors, samples in host order.
struct chunk_buffer {
    // A sector is 1176 samples of 2 bytes, 2352 bytes, so count may be at most 2352 samples; load
    // does not check this.
    unsigned char bytes[4704] = {};

    // Writes from the start of the buffer and leaves the bytes past 2 * count as they were. The
    // caller has to pass the matching byte length on, and LooksOnlyAtTheChunk depends on the
    // leftovers.
    void load(const std::vector<int>& samples, std::size_t first, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const auto v = static_cast<std::int16_t>(samples[first + i]);
            // Copying the two bytes keeps the host's order and avoids writing 16-bit values
            // through a byte pointer.
            std::memcpy(bytes + 2 * i, &v, 2);
        }
    }
};

// The detector's settings as a run gives them.
struct detector_args {
    unsigned delay;
    unsigned thresh;
    bool verbose;
};

detector_args detector_info(unsigned delay, unsigned thresh, int verbose)
{
    // The comparison is needed because braces refuse the narrowing from a variable int to bool.
    return {delay, thresh, verbose != 0};
}

// What --silencecuts writes for a step.
std::string text_of(const silence_step& step, bool verbose)
{
    std::string text;
    append_cut_text(text, step, verbose);
    return text;
}

// Feeds `samples` to the detector sector by sector, as the loop does: a short
// last chunk carries the end-of-input flag, else an empty chunk follows with it.
// Returns the text of every chunk.
std::vector<std::string> detect(const std::vector<int>& samples, detector_args p, silence_detector& det)
{
    std::vector<std::string> texts;
    chunk_buffer buf;
    std::size_t at = 0;
    for (;;) {
        // Never more than one sector, and 0 once the samples are used up, which makes the empty
        // chunk.
        const std::size_t count = std::min<std::size_t>(1176, samples.size() - at);
        buf.load(samples, at, count);
        at += count;
        // Only a full sector keeps the loop going. Input of exactly 17 sectors thus takes 18
        // steps, the last with 0 bytes, while 3 sectors and 500 samples take 4.
        const bool at_eof = count < 1176;
        // The length is in bytes, two for each sample. The detector belongs to the caller, so a
        // test can preset its state before the run.
        const silence_step step =
            silence_cut_step(buf.bytes, static_cast<std::uint32_t>(2 * count), at_eof, p.thresh, p.delay, det);
        texts.push_back(text_of(step, p.verbose));
        if (at_eof)
            return texts;
    }
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& t : texts)
        all += t;
    return all;
}

// The value is the mean distance from the mean, in whole numbers. With 100 on the left and -100 on
// the right the common mean is 0 and the value 100; a mean for each channel would give 0. For the
// frame {7, 1} the mean is 4 and both distances are 3.
TEST(SilenceValue, MeanAbsoluteDeviationOfBothChannelsAsOneSequence)
{
    struct row {
        const char* name;
        std::vector<int> samples;
        unsigned value;
    };
    // Each frame sums to -1, so 588 frames sum to -588, and the distances reach the largest size
    // that 16-bit samples allow around a mean of 0.
    const std::vector<int> extremes = [] {
        std::vector<int> v;
        for (int i = 0; i < 588; ++i) {
            v.push_back(32767);
            v.push_back(-32768);
        }
        return v;
    }();
    const row rows[] = {
        {"all zero", constant_sector(0, 0), 0},
        {"DC offset", constant_sector(1234, 1234), 0},
        {"negative DC offset", constant_sector(-32768, -32768), 0},
        {"left +100 right -100: one mean for both channels", constant_sector(100, -100), 100},
        {"left 10 right -10", constant_sector(10, -10), 10},
        // mean -1.9 truncates to -1 (not -2): deviations 18 + 9 * 1 = 27, 27 / 10 truncates to 2
        {"mean truncates toward zero", {-19, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
        // mean -588/1176 truncates to 0; deviations 32767 and 32768 alternate: 32767.5 -> 32767
        {"full scale", extremes, 32767},
        {"one frame", {7, 1}, 3},
        {"empty", {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::int16_t> s(r.samples.begin(), r.samples.end());
        EXPECT_EQ(silence_value(s.data(), static_cast<std::uint32_t>(s.size())), r.value);
    }
}

// The noise test must tell noise from music at a similar low level, so the rows differ in how far
// samples move from one to the next and not just in loudness. The value is computed first because
// sounds_like_noise takes it as an argument.
TEST(SoundsLikeNoise, QuietChunksWhoseSamplesChangeAsNoisesDo)
{
    // Samples from a stated rule, a frame of left and right at a time.
    const auto sector = [](auto sample) {
        std::vector<std::int16_t> s;
        for (int i = 0; i < 588; ++i) {
            s.push_back(static_cast<std::int16_t>(sample(i, 0)));
            s.push_back(static_cast<std::int16_t>(sample(i, 1)));
        }
        return s;
    };
    // A fixed seed makes the draws the same on each run. The rows share it and are built in order,
    // so a new noise row changes the samples of the noise rows after it.
    std::uint32_t seed = 3;
    const auto noise = [&seed](int amplitude) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 16 bits of the state are reduced to the range -amplitude to amplitude: for 60,
        // the remainder by 121 is 0 to 120, and taking off 60 gives -60 to 60.
        return static_cast<int>(seed >> 16) % (2 * amplitude + 1) - amplitude;
    };
    const double pi = 3.14159265358979323846;
    struct row {
        const char* name;
        std::vector<std::int16_t> samples;
        bool noise;
    };
    const row rows[] = {
        {"white noise, quiet", sector([&](int, int) { return noise(60); }), true},
        {"noise, each draw averaged with the one before", sector([&, last = 0](int, int) mutable {
             const int now = noise(60);
             const int v = (now + last) / 2;
             last = now;
             return v;
         }),
         true},
        {"a quiet chord", sector([&](int i, int c) {
             return static_cast<int>(60 * (std::sin(2 * pi * 220 * i / 44100.0 + c) +
                                           std::sin(2 * pi * 330 * i / 44100.0)));
         }),
         false},
        {"a quiet note at 1 kHz",
         sector([&](int i, int) { return static_cast<int>(80 * std::sin(2 * pi * 1000 * i / 44100.0)); }), false},
        {"loud noise: above the ceiling", sector([&](int, int) { return noise(2000); }), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const unsigned value = silence_value(r.samples.data(), static_cast<std::uint32_t>(r.samples.size()));
        EXPECT_EQ(sounds_like_noise(r.samples.data(), static_cast<std::uint32_t>(r.samples.size()), value), r.noise)
            << "value " << value;
    }
    // The mean is 0 and both distances are 5, hence the value 5 passed in.
    const std::int16_t two[] = {5, -5};
    EXPECT_FALSE(sounds_like_noise(two, 2, 5)) << "one frame has no step";
}

// Silent means a value strictly below the threshold, so 10 at threshold 10 is sound. Threshold 0
// cannot work that way, as no value lies below 0: there a chunk is silent when its samples are all
// zero, and no value is printed.
TEST(SilenceTest, ThresholdAndVerboseItem)
{
    struct row {
        const char* name;
        std::vector<int> samples;
        unsigned thresh;
        int verbose;
        int silent;
        std::string text;
    };
    std::vector<int> one_sample = constant_sector(0, 0);
    // A lone 1 among 1176 samples gives a distance sum of 1, which divides down to the value 0.
    // Only a look at the samples themselves can call this chunk sound.
    one_sample[777] = 1;
    const row rows[] = {
        {"value 10 at threshold 10 is sound", constant_sector(10, -10), 10, 0, 0, ""},
        {"value 10 at threshold 11 is silent", constant_sector(10, -10), 11, 0, 1, ""},
        {"value 9 at the default threshold is silent", constant_sector(9, -9), 10, 0, 1, ""},
        {"verbose item", constant_sector(412, -412), 10, 1, 0, "S412 "},
        {"verbose item of a silent chunk", constant_sector(3, -3), 10, 1, 1, "S3 "},
        {"DC offset silent at threshold 1", constant_sector(5000, 5000), 1, 1, 1, "S0 "},
        {"+100/-100 is sound at the default threshold", constant_sector(100, -100), 10, 0, 0, ""},
        {"threshold 0: all zero is silent", constant_sector(0, 0), 0, 1, 1, ""},
        {"threshold 0: one non-zero sample is sound, no item", one_sample, 0, 1, 0, ""},
        {"threshold 0: a DC offset is sound", constant_sector(1, 1), 0, 0, 0, ""},
        {"threshold 65535: full-scale sound is silent", constant_sector(32767, -32768), 65535, 0, 1, ""},
        {"empty chunk, verbose: silent, no item", {}, 10, 1, 1, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        chunk_buffer buf;
        buf.load(r.samples, 0, r.samples.size());
        const silence_step step =
            silence_test(buf.bytes, static_cast<std::uint32_t>(2 * r.samples.size()), r.thresh);
        EXPECT_EQ(step.silent ? 1 : 0, r.silent);
        EXPECT_EQ(text_of(step, r.verbose != 0), r.text);
    }
}

TEST(SilenceTest, LooksOnlyAtTheChunk)
{
    // One silent frame, loud samples behind it: a short last chunk is judged by its own bytes.
    chunk_buffer buf;
    buf.load(constant_sector(20000, -20000), 0, 1176);
    // The order matters: the loud sector goes in first, and these two samples then replace just
    // its first frame. The call below passes 4 bytes, so the loud rest must not count.
    buf.load({0, 0}, 0, 2);
    const silence_step step = silence_test(buf.bytes, 4, 10);
    EXPECT_TRUE(step.silent);
    EXPECT_EQ(text_of(step, true), "S0 ");
}

// An interval starts a delay before its first sound sector, but not before 0 or the end of the
// previous interval, and ends a delay after its last one, but not past the input. In the first row
// sound fills sectors 2 to 5, so 2 - 3 becomes 0 and 6 + 3 gives 9; sound at 13 then starts the
// next at 10. In the second row, sound at 8 would start at 5 and is moved to 7.
TEST(SilenceCutStep, Intervals)
{
    struct row {
        const char* name;
        std::string pattern;
        unsigned delay;
        std::string cuts;
    };
    const row rows[] = {
        {"worked example: touching silence shortens nothing", "ss1111sssssss11ss", 3, "0C 9C\n10C 17C\n"},
        {"worked example: the second interval moves to the first one's end", "1111ssss11", 3,
         "0C 7C\n7C 10C\n"},
        {"silent throughout", "ssssssssss", 3, ""},
        {"sound throughout", "1111111111", 3, "0C 10C\n"},
        {"empty input", "", 3, ""},
        {"leading silence shorter than the delay is included", "ss111", 3, "0C 5C\n"},
        {"leading silence longer than the delay", "sssss111", 3, "2C 8C\n"},
        {"a short silence inside sound closes nothing", "11ss11ss11", 3, "0C 10C\n"},
        {"a long silence closes once", "1ssssssssss", 3, "0C 4C\n"},
        {"silence of exactly twice the delay: intervals touch", "1ssssss1", 3, "0C 4C\n4C 8C\n"},
        {"delay 1: the first silent sector belongs to the interval", "11s11s", 1, "0C 3C\n3C 6C\n"},
        {"delay 1, sound at the end", "s1", 1, "0C 2C\n"},
        {"one sound sector", "1", 30, "0C 1C\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        silence_detector det;
        EXPECT_EQ(joined(detect(from_pattern(r.pattern), detector_info(r.delay, 10, 0), det)), r.cuts);
    }
}

TEST(SilenceCutStep, LineComesWithItsSector)
{
    silence_detector det;
    const std::vector<std::string> texts =
        detect(from_pattern("ss1111sssssss11ss"), detector_info(3, 10, 0), det);
    ASSERT_EQ(texts.size(), 18u) << "17 sectors and the empty end-of-input chunk";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // Sound ends with sector 5, so sector 8 is the third silent one and completes the delay.
        // The second interval sees only two silent sectors and is closed by the end of input at
        // step 17.
        EXPECT_EQ(texts[i], i == 8 ? "0C 9C\n" : i == 17 ? "10C 17C\n" : "");
    }
}

TEST(SilenceCutStep, LeadingSilenceWithTheDefaultDelay)
{
    silence_detector det;
    // Sound begins at sector 375, and 375 - 30 is 345. The input ends at 385 with the interval
    // still open.
    const std::string pattern = std::string(375, 's') + std::string(10, '1');
    EXPECT_EQ(joined(detect(from_pattern(pattern), detector_info(30, 10, 0), det)), "345C 385C\n");
}

// Each item ends in a space and carries no newline; the newline comes with the cuts, so the values
// of an interval and its cut pair share a line.
TEST(SilenceCutStep, VerboseItemsFormOneLine)
{
    struct row {
        const char* name;
        unsigned thresh;
        std::string out;
    };
    const row rows[] = {
        {"threshold 10", 10,
         "S0 S0 S1000 S1000 S1000 S1000 S0 S0 S0 0C 9C\n"
         "S0 S0 S0 S0 S1000 S1000 S0 S0 10C 17C\n"},
        {"threshold 0: no values", 0, "0C 9C\n10C 17C\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        silence_detector det;
        const std::vector<std::string> texts =
            detect(from_pattern("ss1111sssssss11ss"), detector_info(3, r.thresh, 1), det);
        EXPECT_EQ(joined(texts), r.out);
        if (r.thresh != 0) {
            EXPECT_EQ(texts[8], "S0 0C 9C\n");
            EXPECT_EQ(texts[17], "10C 17C\n") << "the empty chunk has no item";
        }
    }
}

TEST(SilenceCutStep, ShortLastChunkStaysOutside)
{
    // 3 sound sectors and 250 sound frames: the interval ends at 3.
    std::vector<int> samples = from_pattern("111");
    const std::vector<int> tail = constant_sector(1000, -1000);
    // 500 samples are 250 frames, less than a sector. The chunk still gets its verbose item, but
    // the end stays at the 3 whole sectors.
    samples.insert(samples.end(), tail.begin(), tail.begin() + 500);
    silence_detector det;
    const std::vector<std::string> texts = detect(samples, detector_info(3, 10, 1), det);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3], "S1000 0C 3C\n");
}

TEST(SilenceCutStep, EmptyChunkWithoutEndLeavesTheStateAlone)
{
    silence_detector det;
    const detector_args p = detector_info(2, 10, 0);
    chunk_buffer buf;
    const std::vector<int> sound = silence_fixtures::sound_sector();
    const std::vector<int> quiet = constant_sector(0, 0);
    const auto step = [&](const std::vector<int>& s, int eof) {
        buf.load(s, 0, s.size());
        return text_of(silence_cut_step(buf.bytes, static_cast<std::uint32_t>(2 * s.size()), eof != 0, p.thresh,
                                        p.delay, det),
                       p.verbose);
    };
    step(sound, 0);
    step(quiet, 0);
    // With a delay of 2, counting this chunk as silent would complete the run and close the
    // interval here.
    EXPECT_EQ(step({}, 0), "");
    EXPECT_EQ(det.silent_run, 1u) << "an empty chunk is not a silent sector";
    EXPECT_EQ(det.in_sound, 1);
    EXPECT_EQ(step(quiet, 0), "0C 4C\n") << "numbered 3: the empty chunk counted as a chunk";
}

TEST(SilenceCutStep, SectorNumbersBeyond32Bits)
{
    silence_detector det;
    // These numbers exceed 4294967296, so any step kept in 32 bits would print a much smaller one.
    // The start is held at earliest_start, as a delay of 30 would reach further back, and the two
    // sectors fed end at 5000000002.
    det.sector_no = 5'000'000'000;
    det.silent_run = 7;
    det.earliest_start = 4'999'999'999;
    EXPECT_EQ(joined(detect(from_pattern("1s"), detector_info(30, 10, 0), det)),
              "4999999999C 5000000002C\n");
}

}  // namespace
