#include "convert/quantise.h"

#include <bit>
#include <cstring>

#include "base/little_endian.h"

namespace {

// A loop marked so is compiled for any x86-64 and for one with AVX2, and
// the loader picks one. Only for functions local to this file. Neither
// clone fuses multiply and add, so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TRACKSAW_NO_CLONES)
#define QUANTISE_CLONES [[gnu::target_clones("default", "avx2")]]
#else
#define QUANTISE_CLONES
#endif

// The difference of two uniform values in [0, 1) has a triangular density
// over (-1, 1); 16 bits of each are far finer than the output's step.
inline float triangular(std::uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const auto a = static_cast<std::int32_t>(x & 0xFFFF);
    const auto b = static_cast<std::int32_t>(x >> 16);
    return static_cast<float>(a - b) * (1.0f / 65536.0f);
}

// Adding and taking away 1.5 * 2^23 rounds any float below 2^22 in size to
// the nearest integer in the float unit itself, with no call into libm. The
// decoder keeps samples within 2^17, so that the resampler's output, and so
// the sum, stays far within that.
constexpr float round_bias = 12582912.0f;

inline std::int32_t rounded(float y)
{
    return static_cast<std::int32_t>((y + round_bias) - round_bias);
}

inline std::int16_t held(std::int32_t v)
{
    v = v > 32767 ? 32767 : v;
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v);
}

inline std::uint32_t beyond(std::int32_t v)
{
    return static_cast<std::uint32_t>(v > 32767) + static_cast<std::uint32_t>(v < -32768);
}

// One sample off the lanes' rhythm, at either end of a call.
inline std::int16_t quantise_one(float v, dither_state& d, std::uint64_t& saturated)
{
    const std::int32_t r = rounded(v + triangular(d.lanes[d.next_lane]));
    d.next_lane = (d.next_lane + 1) % dither_lanes;
    saturated += beyond(r);
    return held(r);
}

// One sample, once or, for mono, twice.
void put_sample(unsigned char* out, std::int16_t v, unsigned copies)
{
    for (unsigned k = 0; k < copies; ++k)
        write_le16(out + 2 * k, v);
}

#if defined(__GNUC__)
// One round of the lanes is one vector: eight samples with their own random
// sources, with no branch, as GCC vector extensions (clang has them too).
typedef std::uint32_t u32x8 [[gnu::vector_size(32)]];
typedef std::int32_t i32x8 [[gnu::vector_size(32)]];
typedef float f32x8 [[gnu::vector_size(32)]];
typedef std::uint16_t u16x8 [[gnu::vector_size(16)]];
static_assert(dither_lanes == 8);

constexpr bool host_big = std::endian::native == std::endian::big;

// Whole rounds of the lanes, from lane 0: `count` is a multiple of the lanes.
QUANTISE_CLONES std::uint64_t quantise_rounds(const float* in, std::size_t count, unsigned copies,
                                              dither_state& d, unsigned char* out)
{
    u32x8 x;
    std::memcpy(&x, d.lanes.data(), sizeof x);
    const i32x8 top = {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767};
    const i32x8 bottom = -top - 1;
    // Per-lane counts in 32 bits: a call would need 2^35 samples to overflow them.
    i32x8 saturated = {};
    for (std::size_t i = 0; i < count; i += dither_lanes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const i32x8 a = (i32x8)(x & 0xFFFF);
        const i32x8 b = (i32x8)(x >> 16);
        f32x8 y;
        std::memcpy(&y, in + i, sizeof y);
        y += __builtin_convertvector(a - b, f32x8) * (1.0f / 65536.0f);
        y = (y + round_bias) - round_bias;
        i32x8 r = __builtin_convertvector(y, i32x8);
        const i32x8 high = r > top;
        const i32x8 low = r < bottom;
        saturated -= high + low;  // each mask is -1 where true
        r = (r & ~high) | (top & high);
        r = (r & ~low) | (bottom & low);
        if (copies == 1) {
            u16x8 v = __builtin_convertvector(r, u16x8);
            if constexpr (host_big)
                v = (v << 8) | (v >> 8);
            std::memcpy(out + 2 * i, &v, sizeof v);
        } else {
            // Each 32-bit lane becomes a frame: the sample twice.
            u32x8 w = ((u32x8)r & 0xFFFF) | ((u32x8)r << 16);
            if constexpr (host_big)
                w = ((w & 0x00FF00FF) << 8) | ((w >> 8) & 0x00FF00FF);
            std::memcpy(out + 4 * i, &w, sizeof w);
        }
    }
    std::memcpy(d.lanes.data(), &x, sizeof x);
    std::uint64_t total = 0;
    for (std::size_t j = 0; j < dither_lanes; ++j)
        total += static_cast<std::uint32_t>(saturated[j]);
    return total;
}
#else
std::uint64_t quantise_rounds(const float* in, std::size_t count, unsigned copies, dither_state& d,
                              unsigned char* out)
{
    std::uint64_t saturated = 0;
    for (std::size_t i = 0; i < count; ++i)
        put_sample(out + 2 * copies * i, quantise_one(in[i], d, saturated), copies);
    return saturated;
}
#endif

}  // namespace

std::uint64_t quantise_frames(const float* in, std::size_t frames, unsigned channels,
                              dither_state& dither, unsigned char* out)
{
    // Mono samples are quantised once and written twice.
    const std::size_t count = frames * channels;
    const unsigned copies = channels == 1 ? 2 : 1;
    std::uint64_t saturated = 0;
    std::size_t i = 0;
    for (; i < count && dither.next_lane != 0; ++i)
        put_sample(out + 2 * copies * i, quantise_one(in[i], dither, saturated), copies);
    const std::size_t rounds = (count - i) / dither_lanes * dither_lanes;
    saturated += quantise_rounds(in + i, rounds, copies, dither, out + 2 * copies * i);
    i += rounds;
    for (; i < count; ++i)
        put_sample(out + 2 * copies * i, quantise_one(in[i], dither, saturated), copies);
    return saturated * copies;
}
