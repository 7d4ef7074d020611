#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "convert/pcm_converter.h"
#include "convert/pcm_layout.h"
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

// floor(n * 44100 / rate + 1/2), in floating point: exact enough for the
// short inputs here.
std::size_t cd_frames_for(std::size_t n, unsigned rate)
{
    return static_cast<std::size_t>(std::floor(static_cast<double>(n) * 44100.0 / rate + 0.5));
}

std::string layout_name(const pcm_fixture& f)
{
    return std::string(f.format_tag == format_tag_float ? "float " : "int ") + std::to_string(f.bits) + " bits, " +
           std::to_string(f.channels) + " ch, " + std::to_string(f.rate) + " Hz";
}

struct coding {
    unsigned tag;
    unsigned bits;
};
const coding listed_codings[] = {{1, 8}, {1, 16}, {1, 24}, {1, 32}, {3, 32}, {3, 64}};

bool is_exact(const pcm_fixture& f)
{
    return f.rate == 44100 && f.format_tag == format_tag_pcm && f.bits <= 16;
}

double wrapped(double angle)
{
    return std::remainder(angle, 2 * std::numbers::pi);
}

double db(double ratio)
{
    return 20 * std::log10(ratio);
}

// What sox makes of the same file, as 16-bit little-endian stereo at 44100 Hz;
// "" when it failed.
std::string sox_conversion(const scratch_dir& dir, const std::string& wav, bool no_dither)
{
    const std::string in = dir.file("in.wav");
    const std::string out = dir.file("sox.raw");
    write_file(in, wav);
    const std::string command = std::string("sox ") + (no_dither ? "-D " : "") + in +
                                " -b 16 -e signed -t raw -L " + out + " rate -h 44100 channels 2 2>/dev/null";
    if (run_shell(command) != 0)
        return "";
    return read_file(out);
}

double rms_difference(const std::vector<int>& a, const std::vector<int>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0;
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
    const unsigned rates[] = {22050, 44100, 48000, 96000, 192000};
    for (const coding& k : listed_codings)
        for (unsigned rate : rates)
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

}  // namespace
