/*
 * Checks two functions of the converter: classify_pcm, which accepts or refuses a sample layout,
 * and cd_output_frames, which gives the frame count at 44100 Hz. Layouts are tried as a sweep of
 * accepted combinations, then as a table that pins the wording of refusals and which fault is
 * named first. Lengths are tried against a hand-worked table, then against expected_frames on
 * pseudo-random counts. The table holds expected_frames to the same values, so the second length
 * test can lean on it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "convert/pcm_layout.h"

namespace {

// Verdicts are compared as text so that a failed check prints a name rather than a bare enum
// value. With no default label, a compiler can warn when a new enumerator lacks its case; such a
// value would give "?", which matches neither name expected by the sweep.
const char* verdict_name(pcm_verdict v)
{
    switch (v) {
    case pcm_verdict::cd_audio:
        return "cd_audio";
    case pcm_verdict::convertible:
        return "convertible";
    case pcm_verdict::refused:
        return "refused";
    }
    return "?";
}

// Builds a layout whose block align agrees with its other fields, so block align cannot cause a
// refusal in the sweep. For 2 channels of 24 bits it is 2 * 24 / 8 = 6 bytes. Layouts with a wrong
// block align are written out in the classification table.
pcm_layout layout_of(unsigned tag, unsigned channels, unsigned rate, unsigned bits)
{
    return {tag, channels, rate, bits, channels * bits / 8};
}

// Every accepted layout: both tags with each of their sizes, mono and stereo,
// at the ends of the rate range and in between.
TEST(PcmLayout, AcceptsEveryListedLayout)
{
    struct sizes {
        unsigned tag;
        unsigned bits;
    };
    // The six pairs, two channel counts and ten rates below make 120 layouts.
    const sizes listed[] = {{1, 8}, {1, 16}, {1, 24}, {1, 32}, {3, 32}, {3, 64}};
    const unsigned rates[] = {8000, 8001, 11025, 22050, 44100, 48000, 96000, 192000, 383999, 384000};
    for (const sizes& s : listed)
        for (unsigned channels : {1u, 2u})
            for (unsigned rate : rates) {
                const pcm_layout l = layout_of(s.tag, channels, rate, s.bits);
                SCOPED_TRACE("tag " + std::to_string(s.tag) + ", " + std::to_string(s.bits) + " bits, " +
                             std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz");
                const pcm_classification c = classify_pcm(l);
                // The tag need not be tested here, since 16 bits is listed with tag 1 alone.
                // Exactly one of the sweep's layouts is therefore expected as cd_audio: tag 1,
                // stereo, 44100 Hz, 16 bits.
                const bool cd = channels == 2 && rate == 44100 && s.bits == 16;
                EXPECT_STREQ(verdict_name(c.verdict), cd ? "cd_audio" : "convertible");
                // Both accepting verdicts must leave the reason empty; text there belongs to a
                // refusal.
                EXPECT_EQ(c.reason, "");
            }
}

TEST(PcmLayout, ClassificationTable)
{
    struct row {
        // Filled by position in the rows: tag, channels, rate, bits, block align.
        pcm_layout layout;
        pcm_verdict verdict;
        const char* reason;
    };
    // Some rows break more than the rule they are listed under, which also fixes the order of the
    // checks. Two channels of 12 bits would need block align 3, yet the row with 4 must be refused
    // for its size. The last row has a wrong rate and a wrong block align, and the rate is named.
    // The rows with 1 bit and 1 channel pin the singular wording.
    const row rows[] = {
        // CD audio whatever the tag and block align say: read as before.
        {{1, 2, 44100, 16, 4}, pcm_verdict::cd_audio, ""},
        {{3, 2, 44100, 16, 4}, pcm_verdict::cd_audio, ""},
        {{0xFFFE, 2, 44100, 16, 4}, pcm_verdict::cd_audio, ""},
        {{2, 2, 44100, 16, 6}, pcm_verdict::cd_audio, ""},
        // Tags.
        {{2, 2, 48000, 16, 4}, pcm_verdict::refused, "format tag 0x0002 (not PCM or float)"},
        {{0, 1, 44100, 16, 2}, pcm_verdict::refused, "format tag 0x0000 (not PCM or float)"},
        {{0xFFFE, 2, 48000, 24, 6}, pcm_verdict::refused, "format tag 0xFFFE (not PCM or float)"},
        {{0x55, 2, 48000, 16, 4}, pcm_verdict::refused, "format tag 0x0055 (not PCM or float)"},
        // Sample sizes, each for its tag.
        {{1, 2, 44100, 12, 4}, pcm_verdict::refused, "12 bits (8, 16, 24 or 32 for PCM)"},
        {{1, 2, 44100, 64, 16}, pcm_verdict::refused, "64 bits (8, 16, 24 or 32 for PCM)"},
        {{1, 1, 44100, 0, 0}, pcm_verdict::refused, "0 bits (8, 16, 24 or 32 for PCM)"},
        {{1, 1, 44100, 1, 1}, pcm_verdict::refused, "1 bit (8, 16, 24 or 32 for PCM)"},
        {{3, 2, 48000, 16, 4}, pcm_verdict::refused, "16 bits (32 or 64 for float)"},
        {{3, 2, 44100, 24, 6}, pcm_verdict::refused, "24 bits (32 or 64 for float)"},
        // Channels.
        {{1, 6, 48000, 16, 12}, pcm_verdict::refused, "6 channels (at most 2)"},
        {{1, 3, 44100, 16, 6}, pcm_verdict::refused, "3 channels (at most 2)"},
        {{1, 0, 44100, 16, 0}, pcm_verdict::refused, "0 channels (at least 1)"},
        // Rates, just outside the range and far outside it.
        {{1, 2, 4000, 16, 4}, pcm_verdict::refused, "4000 Hz (8000 to 384000)"},
        {{1, 2, 7999, 16, 4}, pcm_verdict::refused, "7999 Hz (8000 to 384000)"},
        {{1, 2, 384001, 16, 4}, pcm_verdict::refused, "384001 Hz (8000 to 384000)"},
        {{3, 1, 0, 32, 4}, pcm_verdict::refused, "0 Hz (8000 to 384000)"},
        {{1, 2, 4294967295u, 16, 4}, pcm_verdict::refused, "4294967295 Hz (8000 to 384000)"},
        // Block align must be the frame's size.
        {{1, 2, 48000, 16, 3}, pcm_verdict::refused, "block align 3 for 2 channels of 16 bits"},
        {{1, 1, 44100, 24, 4}, pcm_verdict::refused, "block align 4 for 1 channel of 24 bits"},
        {{3, 2, 96000, 64, 8}, pcm_verdict::refused, "block align 8 for 2 channels of 64 bits"},
        {{1, 2, 22050, 8, 0}, pcm_verdict::refused, "block align 0 for 2 channels of 8 bits"},
        // With several faults, the tag is named first, then the size, the
        // channels and the rate.
        {{2, 6, 4000, 12, 1}, pcm_verdict::refused, "format tag 0x0002 (not PCM or float)"},
        {{1, 6, 4000, 12, 1}, pcm_verdict::refused, "12 bits (8, 16, 24 or 32 for PCM)"},
        {{1, 6, 4000, 16, 1}, pcm_verdict::refused, "6 channels (at most 2)"},
        {{1, 2, 4000, 16, 1}, pcm_verdict::refused, "4000 Hz (8000 to 384000)"},
    };
    for (const row& r : rows) {
        const pcm_layout& l = r.layout;
        SCOPED_TRACE("tag " + std::to_string(l.format_tag) + ", " + std::to_string(l.channels) + " ch, " +
                     std::to_string(l.sample_rate) + " Hz, " + std::to_string(l.bits_per_sample) +
                     " bits, align " + std::to_string(l.block_align));
        const pcm_classification c = classify_pcm(l);
        EXPECT_STREQ(verdict_name(c.verdict), verdict_name(r.verdict));
        EXPECT_EQ(c.reason, r.reason);
        // Checked apart from the equality above, so a row that itself expected a line break would
        // still fail: a reason has to stay on one line.
        EXPECT_EQ(c.reason.find('\n'), std::string::npos);
    }
}

// floor(n * 44100 / rate + 1/2) from first principles: the quotient and
// remainder of 2 * n * 44100 + rate by 2 * rate, in 128 bits.
__extension__ typedef unsigned __int128 wide_unsigned;

// Adding 1/2 before the floor is done in integers by doubling both sides of the fraction. For 1000
// frames at 48000 Hz that is (88200000 + 48000) / 96000 = 919.25, cut to 919. The rate must not be
// 0, as it is the divisor.
std::uint64_t expected_frames(std::uint64_t n, unsigned rate)
{
    // Widening n before the first multiplication keeps the whole product in 128 bits; widening the
    // finished product would come too late to save lost high bits.
    const wide_unsigned num = wide_unsigned{n} * 2 * 44100 + rate;
    return static_cast<std::uint64_t>(num / (wide_unsigned{rate} * 2));
}

TEST(PcmLayout, OutputLengthTable)
{
    struct row {
        std::uint64_t frames;
        unsigned rate;
        std::uint64_t cd_frames;
    };
    // 2^40 frames, also the largest count that the pseudo-random test can draw.
    const std::uint64_t big = std::uint64_t{1} << 40;
    const row rows[] = {
        {0, 48000, 0},
        {1000, 48000, 919},          // 918.75
        {1000, 44100, 1000},
        {1, 88200, 1},               // 0.5 exactly: halves go up
        {3, 88200, 2},               // 1.5
        {2, 88200, 1},
        {1, 176400, 0},              // 0.25
        {2, 176400, 1},              // 0.5
        {1, 8000, 6},                // 5.5125
        {1, 22050, 2},
        {48000, 384000, 5513},       // 5512.5
        {384000, 384000, 44100},
        {96000, 96000, 44100},
        {1, 384000, 0},              // 0.115
        {big, 44100, big},
        {big, 88200, big / 2},
        {big, 8000, 6061057848115},       // 6061057848115.2
        {big - 4, 48000, 1010176308016},  // 1010176308015.525
        {big + 1, 88200, big / 2 + 1},  // (2^40 + 1) / 2 ends in .5
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.frames) + " frames at " + std::to_string(r.rate) + " Hz");
        EXPECT_EQ(cd_output_frames(r.frames, r.rate), r.cd_frames);
        // Tests the oracle and the row against each other. If this passes and the line before
        // fails, the fault lies in cd_output_frames and not in the expected number.
        EXPECT_EQ(expected_frames(r.frames, r.rate), r.cd_frames) << "the table row itself";
    }
    // A rate of 0 must give 0 frames instead of a division by zero. expected_frames is left out
    // because it would divide by 0.
    EXPECT_EQ(cd_output_frames(12345, 0), 0u);
}

// Counts up to 2^40 at rates across the range, against 128-bit arithmetic.
TEST(PcmLayout, OutputLengthHasNoOverflow)
{
    // A fixed start value makes the sequence the same on each run, so a failure can be repeated.
    std::uint64_t n = 0x123456789ull;
    const unsigned rates[] = {8000, 11025, 32000, 44100, 47999, 48000, 88200, 96000, 192000, 352800, 384000};
    for (int i = 0; i < 2000; ++i) {
        // A linear congruential step modulo 2^64; unsigned overflow wraps by definition, and the
        // step relies on it.
        n = (n * 6364136223846793005ull + 1442695040888963407ull);
        // The low bits of such a generator repeat after short periods, so 20 of them are dropped.
        // The remaining 44 bits are reduced modulo 2^40 + 1, which lets 2^40 itself occur.
        const std::uint64_t frames = (n >> 20) % ((std::uint64_t{1} << 40) + 1);
        for (unsigned rate : rates) {
            // ASSERT ends the test at the first mismatch, where EXPECT could report up to 22000 of
            // them.
            ASSERT_EQ(cd_output_frames(frames, rate), expected_frames(frames, rate))
                << frames << " frames at " << rate << " Hz";
        }
    }
}

}  // namespace
