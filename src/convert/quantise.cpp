#include "convert/quantise.h"

namespace {

// The difference of two uniform values in [0, 1) has a triangular density
// over (-1, 1); 16 bits of each are far finer than the output's step.
inline float triangular(std::uint64_t& x)
{
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    const std::uint64_t r = x * 0x2545F4914F6CDD1Du;
    const auto a = static_cast<std::int32_t>((r >> 32) & 0xFFFF);
    const auto b = static_cast<std::int32_t>(r >> 48);
    return static_cast<float>(a - b) * (1.0f / 65536.0f);
}

// Adding and taking away 1.5 * 2^23 rounds any float below 2^22 in size to
// the nearest integer in the float unit itself, with no call into libm.
constexpr float round_bias = 12582912.0f;
constexpr float beyond_range = 65536.0f;

inline std::int32_t rounded_held(float y, std::uint64_t& saturated)
{
    y = y < beyond_range ? y : beyond_range;
    y = y > -beyond_range ? y : -beyond_range;
    auto v = static_cast<std::int32_t>((y + round_bias) - round_bias);
    saturated += static_cast<std::uint64_t>(v > 32767) + static_cast<std::uint64_t>(v < -32768);
    v = v > 32767 ? 32767 : v;
    return v < -32768 ? -32768 : v;
}

inline void write_le16(unsigned char* out, std::int32_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    out[0] = static_cast<unsigned char>(u);
    out[1] = static_cast<unsigned char>(u >> 8);
}

}  // namespace

std::uint64_t quantise_frames(const float* in, std::size_t frames, unsigned channels,
                              dither_state& dither, unsigned char* out)
{
    std::uint64_t x = dither.x;
    std::uint64_t saturated = 0;
    if (channels == 2) {
        for (std::size_t i = 0; i < 2 * frames; ++i)
            write_le16(out + 2 * i, rounded_held(in[i] + triangular(x), saturated));
    } else {
        std::uint64_t held = 0;
        for (std::size_t i = 0; i < frames; ++i, out += 4) {
            const std::int32_t v = rounded_held(in[i] + triangular(x), held);
            write_le16(out, v);
            write_le16(out + 2, v);
        }
        saturated = 2 * held;  // each mono sample is two output samples
    }
    dither.x = x;
    return saturated;
}
