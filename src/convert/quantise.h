#pragma once

#include <cstddef>
#include <cstdint>

/// The dither's random source: xorshift64* from a fixed seed, so that a
/// conversion is the same every time.
struct dither_state {
    std::uint64_t x = 0x9E3779B97F4A7C15u;
};

/// Turns `frames` frames of `channels` (1 or 2) samples in 16-bit units into
/// 16-bit little-endian stereo at `out` (4 bytes a frame): adds triangular
/// dither of +-1 LSB, rounds to nearest and saturates. A mono sample is
/// quantised once and written to both sides. Returns the number of output
/// samples that saturated.
std::uint64_t quantise_frames(const float* in, std::size_t frames, unsigned channels,
                              dither_state& dither, unsigned char* out);
