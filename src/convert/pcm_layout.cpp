/*
 * Decides whether a layout is CD audio, can be converted or is refused, and works out how many CD
 * frames a source length makes. classify_pcm tests one property after another and words the first
 * misfit as the reason. cd_output_frames uses integers alone, so the converter's running limits
 * and its final total follow the same rounding.
 */
#include "convert/pcm_layout.h"

#include <cstdio>
#include <utility>

#include "base/cd.h"

namespace {

std::string hex_tag(unsigned tag)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", tag);
    return text;
}

std::string count_of(unsigned n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool integer_bits_fit(unsigned bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool float_bits_fit(unsigned bits)
{
    return bits == 32 || bits == 64;
}

pcm_classification refusal(std::string reason)
{
    return {pcm_verdict::refused, std::move(reason)};
}

}  // namespace

pcm_classification classify_pcm(const pcm_layout& layout)
{
    // The old reading of every wav as CD audio stays for these, whatever the
    // tag says; the caller warns about an odd tag as it always did.
    if (layout.channels == cd_channels && layout.sample_rate == cd_rate &&
        layout.bits_per_sample == cd_bits)
        return {pcm_verdict::cd_audio, {}};

    const unsigned tag = layout.format_tag;
    const unsigned bits = layout.bits_per_sample;
    // The tag is judged before the bits, because which sizes fit depends on it.
    if (tag != format_tag_pcm && tag != format_tag_float)
        return refusal("format tag " + hex_tag(tag) + " (not PCM or float)");
    if (tag == format_tag_pcm && !integer_bits_fit(bits))
        return refusal(count_of(bits, "bit", "bits") + " (8, 16, 24 or 32 for PCM)");
    if (tag == format_tag_float && !float_bits_fit(bits))
        return refusal(count_of(bits, "bit", "bits") + " (32 or 64 for float)");
    if (layout.channels == 0)
        return refusal("0 channels (at least 1)");
    if (layout.channels > 2)
        return refusal(count_of(layout.channels, "channel", "channels") + " (at most 2)");
    if (layout.sample_rate < lowest_source_rate || layout.sample_rate > highest_source_rate)
        return refusal(std::to_string(layout.sample_rate) + " Hz (" +
                       std::to_string(lowest_source_rate) + " to " +
                       std::to_string(highest_source_rate) + ")");
    // Bits and channels are known to fit by now, so the division is exact: 2 channels of 24 bits
    // need 6. A block align of 0 is refused here as well.
    if (layout.block_align != layout.channels * bits / 8)
        return refusal("block align " + std::to_string(layout.block_align) + " for " +
                       count_of(layout.channels, "channel", "channels") + " of " +
                       std::to_string(bits) + " bits");
    return {pcm_verdict::convertible, {}};
}

std::uint64_t cd_output_frames(std::uint64_t frames, unsigned sample_rate)
{
    if (sample_rate == 0)
        return 0;
    // Whole seconds of the source apart from the rest keep every product
    // within 64 bits wherever the result fits: the rest is below 2^32.
    const std::uint64_t rate = sample_rate;
    const std::uint64_t whole = frames / rate;
    const std::uint64_t rest = frames % rate;
    const std::uint64_t cd = static_cast<std::uint64_t>(cd_rate);
    // Adding half the divisor rounds halves up: 1000 frames at 8000 Hz leave a rest of 1000, and
    // (88200000 + 8000) / 16000 gives 5513 for 5512.5.
    return whole * cd + (2 * rest * cd + rate) / (2 * rate);
}
