#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "convert/pcm_converter.h"
#include "convert/pcm_layout.h"
#include "convert/sox_reference.h"
#include "convert/tone_fit.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/pcm_fixtures.h"
#include "support/same_bytes.h"

namespace {

struct converted {
    std::string out;
    std::uint64_t saturated = 0;
};

// Feeds `data` in pieces of the given sizes, cycled; all at once when none.
converted convert(const pcm_layout& layout, std::string_view data, const std::vector<std::size_t>& pieces = {})
{
    pcm_converter c;
    converted r;
    EXPECT_EQ(start_pcm_converter(c, layout), "");
    std::size_t at = 0;
    for (std::size_t k = 0; at < data.size(); ++k) {
        const std::size_t n = pieces.empty() ? data.size() : std::min(pieces[k % pieces.size()], data.size() - at);
        EXPECT_EQ(feed_pcm_converter(c, data.substr(at, n), r.out), "");
        at += n;
    }
    EXPECT_EQ(finish_pcm_converter(c, r.out), "");
    r.saturated = saturated_samples(c);
    return r;
}

double wrapped(double angle)
{
    return std::remainder(angle, 2 * std::numbers::pi);
}

// Each listed layout at five rates, mono and stereo: a half-scale 1 kHz sine,
// its second channel shifted in phase. The output has exactly the length of
// the formula; each channel is the input's tone in amplitude and phase at the
// output's time; a mono source is the same on both sides; sox's own
// conversion of the same file differs only by dither, and not at all where
// the result is exact.
TEST(PcmConverter, EveryLayoutAtEveryRate)
{
    const bool sox = have_program("sox");
    if (!sox)
        std::printf("sox not found: the comparison with sox is left out\n");
    for (const coding& k : listed_codings)
        for (unsigned rate : listed_rates)
            for (unsigned channels : {1u, 2u}) {
                pcm_fixture f;
                f.format_tag = k.tag;
                f.bits = k.bits;
                f.channels = channels;
                f.rate = rate;
                f.frames = rate / 2;
                f.phase = 0.3;
                f.channel_phase = 1.1;
                SCOPED_TRACE(layout_name(f));

                const converted r = convert(fixture_layout(f), fixture_samples(f));
                const std::size_t frames = cd_frames_for(f.frames, rate);
                ASSERT_EQ(r.out.size(), frames * 4);
                EXPECT_EQ(r.saturated, 0u);
                const std::vector<int> got = decode_le(r.out);

                // The middle 80 %, away from the edges of the tone.
                const double want = f.amplitude * 32768;
                for (unsigned ch = 0; ch < 2; ++ch) {
                    SCOPED_TRACE("channel " + std::to_string(ch));
                    const tone_fit fit = fit_tone(got, ch, 2, frames / 10, frames * 8 / 10, f.frequency / 44100.0);
                    EXPECT_NEAR(db(fit_amplitude(fit) / want), 0.0, 0.1);
                    const double phase = f.phase + (channels == 2 ? ch * f.channel_phase : 0.0);
                    EXPECT_NEAR(wrapped(fit_phase(fit) - phase), 0.0, 0.005);
                    // An 8-bit sine's coarse steps leave a few units of DC.
                    EXPECT_NEAR(fit.dc, 0.0, f.bits == 8 ? 32.0 : 0.5);
                }
                if (channels == 1) {
                    for (std::size_t i = 0; i < frames; ++i)
                        ASSERT_EQ(got[2 * i], got[2 * i + 1]) << "frame " << i;
                }

                if (!sox)
                    continue;
                scratch_dir dir;
                const std::string theirs = sox_conversion(dir, fixture_wav(f), is_exact(f));
                ASSERT_FALSE(theirs.empty()) << "sox failed";
                if (is_exact(f)) {
                    EXPECT_TRUE(same_bytes(r.out, theirs));
                } else {
                    // sox rounds its own length: a frame either way.
                    EXPECT_NEAR(static_cast<double>(theirs.size()), static_cast<double>(r.out.size()), 4.0);
                    EXPECT_LE(rms_difference(got, decode_le(theirs)), 2.0);
                }
            }
}

// Where the result is exact (8 and 16 bits at 44100 Hz) the output is the
// samples themselves: an 8-bit v is (v - 128) * 256, 16 bits are copied, and
// a mono sample goes to both sides. CD audio with an odd tag is copied too.
TEST(PcmConverter, ExactLayoutsAreCopied)
{
    std::string eight;
    for (int v = 0; v < 256; ++v)
        eight += static_cast<char>(v);
    std::vector<int> sixteen = {0, 1, -1, 32767, -32768, 256, -256, 12345, -12345, 255};
    const std::string sixteen_bytes = samples_le(sixteen);

    auto eight_as_cd = [&](unsigned channels) {
        std::vector<int> v;
        for (int i = 0; i < 256; ++i)
            for (unsigned k = 0; k < 3 - channels; ++k)
                v.push_back((i - 128) * 256);
        return samples_le(v);
    };
    std::vector<int> sixteen_doubled;
    for (int v : sixteen) {
        sixteen_doubled.push_back(v);
        sixteen_doubled.push_back(v);
    }
    struct row {
        const char* name;
        pcm_layout layout;
        std::string in;
        std::string out;
    };
    const row rows[] = {
        {"8 bits mono", {1, 1, 44100, 8, 1}, eight, eight_as_cd(1)},
        {"8 bits stereo", {1, 2, 44100, 8, 2}, eight, eight_as_cd(2)},
        {"16 bits mono", {1, 1, 44100, 16, 2}, sixteen_bytes, samples_le(sixteen_doubled)},
        {"16 bits stereo", {1, 2, 44100, 16, 4}, sixteen_bytes, sixteen_bytes},
        {"CD audio tagged float", {3, 2, 44100, 16, 4}, sixteen_bytes, sixteen_bytes},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const converted c = convert(r.layout, r.in, {3});
        EXPECT_TRUE(same_bytes(c.out, r.out));
        EXPECT_EQ(c.saturated, 0u);
    }
}

// Wider and float samples at 44100 Hz get triangular dither of +-1 LSB, then
// rounding: each output is within 1.5 of the exact value, the error has no
// bias and its variance is 1/6 + 1/12 = 1/4 whatever the signal (half of that
// or less without dither, or with rectangular dither).
TEST(PcmConverter, DitherIsTriangularOfOneStep)
{
    for (const coding& k : {coding{1, 24}, coding{1, 32}, coding{3, 32}, coding{3, 64}})
        for (unsigned channels : {1u, 2u}) {
            pcm_fixture f;
            f.format_tag = k.tag;
            f.bits = k.bits;
            f.channels = channels;
            f.frames = 44100;
            f.amplitude = 0.3;
            f.frequency = 997;
            f.channel_phase = 0.5;
            SCOPED_TRACE(layout_name(f));
            const converted r = convert(fixture_layout(f), fixture_samples(f));
            const std::vector<int> got = decode_le(r.out);
            ASSERT_EQ(got.size(), f.frames * 2);
            double sum = 0;
            double squares = 0;
            double worst = 0;
            for (std::size_t i = 0; i < f.frames; ++i)
                for (unsigned ch = 0; ch < channels; ++ch) {
                    const double v = fixture_value(f, i, ch);
                    const double exact = k.tag == format_tag_float
                                             ? (k.bits == 32 ? double(static_cast<float>(v)) : v) * 32768
                                             : std::round(std::ldexp(v, int(k.bits) - 1)) / std::ldexp(1.0, int(k.bits) - 16);
                    const double e = got[2 * i + ch] - exact;
                    sum += e;
                    squares += e * e;
                    worst = std::max(worst, std::abs(e));
                }
            const double n = static_cast<double>(f.frames * channels);
            EXPECT_LE(worst, 1.5);
            EXPECT_NEAR(sum / n, 0.0, 0.01);
            EXPECT_NEAR(squares / n - (sum / n) * (sum / n), 0.25, 0.01);
        }
}

// The same bytes give the same output however the feeds split them: whole,
// a byte at a time, in pieces of prime sizes, in pieces that end on the
// resampler's blocks or one byte past them, and in random pieces.
TEST(PcmConverter, SplitsDoNotChangeTheOutput)
{
    std::vector<std::size_t> random_pieces;
    std::uint32_t state = 2463534242u;
    for (int i = 0; i < 64; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        random_pieces.push_back(state % 20000);  // zero-sized feeds too
    }
    struct row {
        unsigned tag;
        unsigned bits;
        unsigned channels;
        unsigned rate;
    };
    const row rows[] = {
        {1, 24, 2, 96000},   // resampled
        {1, 8, 1, 22050},    // resampled, one byte a frame
        {3, 64, 2, 48000},   // resampled, 16 bytes a frame
        {3, 32, 1, 44100},   // dithered only
        {1, 16, 1, 44100},   // copied
    };
    for (const row& w : rows) {
        pcm_fixture f;
        f.format_tag = w.tag;
        f.bits = w.bits;
        f.channels = w.channels;
        f.rate = w.rate;
        f.frames = w.rate / 2 + 7;
        f.channel_phase = 2;
        SCOPED_TRACE(layout_name(f));
        const std::string data = fixture_samples(f);
        const std::size_t frame = w.channels * w.bits / 8;
        const converted whole = convert(fixture_layout(f), data);
        ASSERT_EQ(whole.out.size(), cd_frames_for(f.frames, w.rate) * 4);
        const std::vector<std::vector<std::size_t>> splits = {
            {1}, {2, 3, 5, 7, 11, 13, 17, 19, 23}, {4096 * frame}, {4096 * frame + 1}, {1, 4096 * frame - 1},
            random_pieces};
        for (std::size_t i = 0; i < splits.size(); ++i) {
            SCOPED_TRACE("split " + std::to_string(i));
            const converted r = convert(fixture_layout(f), data, splits[i]);
            EXPECT_TRUE(same_bytes(r.out, whole.out));
            EXPECT_EQ(r.saturated, whole.saturated);
        }
    }
}

// A converter started again, or reset and started, is as a new one: the same
// output for the same bytes, and nothing held from before.
TEST(PcmConverter, RestartedConverterRepeatsItself)
{
    pcm_fixture f;
    f.bits = 24;
    f.rate = 96000;
    f.frames = 30000;
    const std::string data = fixture_samples(f);
    const pcm_layout layout = fixture_layout(f);
    const converted fresh = convert(layout, data);

    pcm_converter c;
    std::string first;
    ASSERT_EQ(start_pcm_converter(c, layout), "");
    ASSERT_EQ(feed_pcm_converter(c, std::string_view(data).substr(0, 10001), first), "");
    // Started again in the middle of a conversion, with a partial frame held.
    std::string again;
    ASSERT_EQ(start_pcm_converter(c, layout), "");
    ASSERT_EQ(feed_pcm_converter(c, data, again), "");
    ASSERT_EQ(finish_pcm_converter(c, again), "");
    EXPECT_TRUE(same_bytes(again, fresh.out));

    // Reset by assignment while the resampler holds data, then started.
    std::string ignored;
    ASSERT_EQ(start_pcm_converter(c, layout), "");
    ASSERT_EQ(feed_pcm_converter(c, data, ignored), "");
    c = {};
    EXPECT_FALSE(c.resampler);
    std::string after_reset;
    ASSERT_EQ(start_pcm_converter(c, layout), "");
    ASSERT_EQ(feed_pcm_converter(c, data, after_reset), "");
    ASSERT_EQ(finish_pcm_converter(c, after_reset), "");
    EXPECT_TRUE(same_bytes(after_reset, fresh.out));
}

// The output has the formula's length for short and odd counts at rates
// across the range, where the resampler itself may give a frame more or
// less; a shortfall repeats the last frame.
TEST(PcmConverter, OutputLengthIsExactForAnyCount)
{
    const unsigned rates[] = {8000, 11025, 32000, 44101, 48000, 88200, 176400, 384000};
    const std::size_t counts[] = {0, 1, 2, 3, 7, 100, 4095, 4096, 4097, 9001, 48000};
    for (unsigned rate : rates)
        for (std::size_t n : counts) {
            SCOPED_TRACE(std::to_string(n) + " frames at " + std::to_string(rate) + " Hz");
            pcm_fixture f;
            f.channels = 1;
            f.rate = rate;
            f.frames = n;
            f.shape = tone_shape::square;  // a constant half scale
            f.frequency = 0;
            const converted r = convert(fixture_layout(f), fixture_samples(f), {4097});
            ASSERT_EQ(r.out.size(), cd_frames_for(n, rate) * 4);
            // Far from both ends of a longer input the resampler's ringing
            // has died away: half scale give or take the dither.
            const std::vector<int> got = decode_le(r.out);
            if (n >= 4095) {
                EXPECT_NEAR(got[got.size() / 2], 16384, 2);
            }
        }
}

// Samples beyond full scale are held at -32768 / 32767 and counted as output
// samples, a mono one twice.
TEST(PcmConverter, SaturationIsCounted)
{
    for (unsigned channels : {1u, 2u}) {
        // Float samples at +-1.5, at 44100 Hz: every sample saturates.
        pcm_fixture f;
        f.format_tag = format_tag_float;
        f.bits = 32;
        f.channels = channels;
        f.frames = 1000;
        f.amplitude = 1.5;
        f.shape = tone_shape::square;
        SCOPED_TRACE(layout_name(f));
        const converted r = convert(fixture_layout(f), fixture_samples(f));
        const std::vector<int> got = decode_le(r.out);
        EXPECT_EQ(r.saturated, 2 * f.frames);
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], fixture_value(f, i / 2, i % 2 * (channels - 1)) > 0 ? 32767 : -32768) << i;

        // A sine of that amplitude: those surely beyond full scale, once
        // dithered, are counted, those surely within it are not.
        f.shape = tone_shape::sine;
        f.bits = 64;
        f.frames = 4410;
        const converted s = convert(fixture_layout(f), fixture_samples(f));
        std::uint64_t surely = 0;
        std::uint64_t maybe = 0;
        for (std::size_t i = 0; i < f.frames; ++i)
            for (unsigned ch = 0; ch < channels; ++ch) {
                const double v = fixture_value(f, i, ch) * 32768;
                const std::uint64_t weight = channels == 1 ? 2 : 1;
                surely += (v >= 32767 + 1.5 || v < -32768 - 1.5) ? weight : 0;
                maybe += (v >= 32767 - 0.5 || v < -32768 + 0.5) ? weight : 0;
            }
        EXPECT_GT(surely, 0u);
        EXPECT_GE(s.saturated, surely);
        EXPECT_LE(s.saturated, maybe);
    }
}

// A full-scale square wave resampled overshoots at its edges (Gibbs): about
// half its output samples lie beyond full scale. Each counted one is at a
// rail; at half scale nothing saturates. Where sox is present, the count is
// that of the samples beyond full scale in sox's conversion at half volume
// (which does not clip), doubled.
TEST(PcmConverter, ResampledSquareWaveSaturates)
{
    pcm_fixture f;
    f.rate = 48000;
    f.frames = 24000;
    f.amplitude = 1.0;
    f.shape = tone_shape::square;
    const converted full = convert(fixture_layout(f), fixture_samples(f));
    const std::vector<int> got = decode_le(full.out);
    std::uint64_t at_rails = 0;
    for (int v : got)
        at_rails += (v == 32767 || v == -32768) ? 1 : 0;
    EXPECT_GT(full.saturated, got.size() / 4);
    EXPECT_LE(full.saturated, at_rails);

    pcm_fixture half = f;
    half.amplitude = 0.5;
    EXPECT_EQ(convert(fixture_layout(half), fixture_samples(half)).saturated, 0u);

    if (!have_program("sox"))
        GTEST_SKIP() << "sox not found: the count is not compared with sox's";
    scratch_dir dir;
    write_fixture_wav(dir.file("square.wav"), f);
    ASSERT_EQ(run_shell("sox " + dir.file("square.wav") + " -t f32 -e floating-point " + dir.file("half.f32") +
                        " vol 0.5 rate -h 44100 2>/dev/null"),
              0);
    const std::string floats = read_file(dir.file("half.f32"));
    std::uint64_t beyond = 0;
    for (std::size_t i = 0; i + 4 <= floats.size(); i += 4) {
        float v;
        std::memcpy(&v, floats.data() + i, 4);  // little-endian host, as sox writes
        beyond += std::abs(double(v) * 2 * 32768) > 32767.5 ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(full.saturated), static_cast<double>(beyond), 0.01 * double(beyond) + 4);
}

TEST(PcmConverter, StepsOutOfOrderAreErrors)
{
    pcm_converter c;
    std::string out;
    const pcm_layout six = {1, 6, 48000, 16, 12};
    EXPECT_EQ(start_pcm_converter(c, six), classify_pcm(six).reason);
    EXPECT_EQ(feed_pcm_converter(c, "abcd", out), "converter not started");
    EXPECT_EQ(finish_pcm_converter(c, out), "converter not started");
    EXPECT_EQ(out, "");

    // Once finished, more data is an error; finishing again adds nothing.
    const pcm_layout wide = {1, 2, 44100, 24, 6};
    ASSERT_EQ(start_pcm_converter(c, wide), "");
    ASSERT_EQ(feed_pcm_converter(c, std::string(6 * 2 + 5, '\0'), out), "");
    ASSERT_EQ(finish_pcm_converter(c, out), "");
    EXPECT_EQ(out.size(), 2u * 4) << "the incomplete third frame is dropped";
    EXPECT_EQ(finish_pcm_converter(c, out), "");
    EXPECT_EQ(out.size(), 2u * 4);
    EXPECT_EQ(feed_pcm_converter(c, "x", out), "data after the end of the input");
    EXPECT_EQ(out.size(), 2u * 4);
}

}  // namespace
