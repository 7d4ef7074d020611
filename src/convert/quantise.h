#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// Samples quantised side by side, each with a random source of its own, so
/// that the loop runs in vector registers.
inline constexpr std::size_t dither_lanes = 8;

/// The dither's random sources: xorshift32 from fixed seeds, so that a
/// conversion is the same every time. Output sample k of a conversion takes
/// its dither from lane k % dither_lanes, however the samples are split.
struct dither_state {
    std::array<std::uint32_t, dither_lanes> lanes = {0x9E3779B9u, 0x7F4A7C15u, 0xF39CC060u, 0x5CEDC834u,
                                                     0x2FE12A6Bu, 0xD4C1F0A1u, 0x8A5CD789u, 0x1B873593u};
    std::size_t next_lane = 0;
};

/// Turns `frames` frames of `channels` (1 or 2) samples in 16-bit units into
/// 16-bit little-endian stereo at `out` (4 bytes a frame): adds triangular
/// dither of +-1 LSB, rounds to nearest and saturates. A mono sample is
/// quantised once and written to both sides. Returns the number of output
/// samples that saturated.
std::uint64_t quantise_frames(const float* in, std::size_t frames, unsigned channels,
                              dither_state& dither, unsigned char* out);
