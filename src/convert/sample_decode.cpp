/*
 * Reads stored samples into floats in 16-bit units, or writes 8- and 16-bit ones straight out as
 * CD frames. coding_of reduces a layout to the coding the other functions take. The decoder steps
 * by a stride, so the same loops serve interleaved blocks and single channels, and float input is
 * made finite and bounded on the way.
 */
#include "convert/sample_decode.h"

#include <bit>
#include <cstring>

#include "base/little_endian.h"

namespace {

constexpr float float_limit = 131072.0f;  // 2^17, 4 times full scale

// The shifts move the top bit of the sample into the sign of an int32,
// which is how a signed sample narrower than 32 bits is extended.
std::int32_t signed_from(std::uint32_t bits, unsigned width)
{
    // Bits above `width` fall out on the way, which the four-byte load of 24-bit samples relies
    // on. For 24 bits 0xFFFFFF becomes 0xFFFFFF00 and comes back as -1.
    return static_cast<std::int32_t>(bits << (32 - width)) >> (32 - width);
}

template <typename Real>
float held_finite(Real x)
{
    // Only a NaN differs from itself. It has to go first: every comparison with it is false, so
    // the next line would turn it into the upper limit.
    x = x == x ? x : Real{0};
    x = x < Real{float_limit} ? x : Real{float_limit};
    x = x > -Real{float_limit} ? x : -Real{float_limit};
    // Narrowed last, since a double beyond a float's range has no defined conversion.
    return static_cast<float>(x);
}

}  // namespace

sample_coding coding_of(const pcm_layout& layout)
{
    if (layout.format_tag == format_tag_float)
        return layout.bits_per_sample == 64 ? sample_coding::float64 : sample_coding::float32;
    switch (layout.bits_per_sample) {
    case 8:
        return sample_coding::unsigned8;
    case 24:
        return sample_coding::signed24;
    case 32:
        return sample_coding::signed32;
    // Of the PCM sizes that classify_pcm accepts, only 16 is left.
    default:
        return sample_coding::signed16;
    }
}

unsigned sample_bytes(sample_coding coding)
{
    switch (coding) {
    case sample_coding::unsigned8:
        return 1;
    case sample_coding::signed16:
        return 2;
    case sample_coding::signed24:
        return 3;
    case sample_coding::signed32:
    case sample_coding::float32:
        return 4;
    case sample_coding::float64:
        return 8;
    }
    return 2;
}

std::size_t decode_samples(sample_coding coding, const unsigned char* in, std::size_t count, std::size_t stride,
                           float* out)
{
    std::size_t nan = 0;
    switch (coding) {
    case sample_coding::unsigned8:
        // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        for (std::size_t i = 0; i < count; ++i, in += stride)
            out[i] = static_cast<float>((std::int32_t{in[0]} - 128) * 256);
        return 0;
    case sample_coding::signed16:
        for (std::size_t i = 0; i < count; ++i, in += stride)
            out[i] = static_cast<float>(signed_from(std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8, 16));
        return 0;
    case sample_coding::signed24: {
        // On a little-endian host all but the last sample are loaded as four
        // bytes, the fourth shifted out: the compilers make one load of it.
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // The fourth byte belongs to what follows the sample, and after the last one there may
            // be nothing to read. Written as i + 1 < count, the test also holds for a count of 0.
            for (; i + 1 < count; ++i, in += stride) {
                std::uint32_t word;
                std::memcpy(&word, in, 4);
                // 24 bits fit a float exactly, so the fraction survives: 384 becomes 1.5.
                out[i] = static_cast<float>(signed_from(word, 24)) * (1.0f / 256.0f);
            }
        }
        for (; i < count; ++i, in += stride)
            out[i] = static_cast<float>(signed_from(read_le24(in), 24)) * (1.0f / 256.0f);
        return 0;
    }
    case sample_coding::signed32:
        // A float keeps 24 significant bits, so 2147483647 rounds up and comes out as 32768, one
        // above the 16-bit maximum; the quantiser holds it.
        for (std::size_t i = 0; i < count; ++i, in += stride)
            out[i] = static_cast<float>(static_cast<std::int32_t>(read_le32(in))) * (1.0f / 65536.0f);
        return 0;
    case sample_coding::float32:
        for (std::size_t i = 0; i < count; ++i, in += stride) {
            const float x = std::bit_cast<float>(read_le32(in));
            // Counted on the raw value, as held_finite leaves no trace of a NaN.
            nan += x != x ? 1 : 0;
            out[i] = held_finite(x * 32768.0f);
        }
        return nan;
    case sample_coding::float64:
        for (std::size_t i = 0; i < count; ++i, in += stride) {
            const double x = std::bit_cast<double>(read_le64(in));
            nan += x != x ? 1 : 0;
            out[i] = held_finite(x * 32768.0);
        }
        return nan;
    }
    return 0;
}

void copy_exact_frames(sample_coding coding, unsigned channels, const unsigned char* in,
                       std::size_t frames, unsigned char* out)
{
    // Any coding but unsigned8 is taken for 16 bits here, so wider samples must not come this way.
    const bool eight = coding == sample_coding::unsigned8;
    if (!eight && channels == 2) {
        // The source bytes are CD bytes already.
        std::memcpy(out, in, frames * 4);
        return;
    }
    const std::size_t count = frames * channels;
    if (eight && channels == 2) {
        for (std::size_t i = 0; i < count; ++i)
            write_le16(out + 2 * i, (std::int32_t{in[i]} - 128) * 256);
        return;
    }
    if (eight) {
        for (std::size_t i = 0; i < count; ++i, out += 4) {
            // The same scaling as in decode_samples: 200 becomes 18432.
            const std::int32_t v = (std::int32_t{in[i]} - 128) * 256;
            write_le16(out, v);
            write_le16(out + 2, v);
        }
        return;
    }
    // A mono 16-bit sample goes to both sides as its two bytes stand.
    for (std::size_t i = 0; i < count; ++i, out += 4) {
        out[0] = out[2] = in[2 * i];
        out[1] = out[3] = in[2 * i + 1];
    }
}
