#pragma once

// The sums a rip is checked by, over a track's samples as a CD holds them:
// each frame 16-bit little-endian left, then right, whatever the file's order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/cd.h"

inline constexpr std::uint32_t accuraterip_skip_frames = 5 * sector_frames;

/// A track's sums, finished.
struct track_sums {
    std::uint32_t crc = 0;    // CRC-32 (zlib's), a ripper's "Copy CRC"
    std::uint32_t ar_v1 = 0;  // AccurateRip
    std::uint32_t ar_v2 = 0;
    std::array<unsigned char, 16> md5{};
};

/// The MD5 as 32 lower-case hex digits.
std::string md5_hex(const std::array<unsigned char, 16>& md5);

/// AccurateRip sums of a track in progress. Frame m (from 1) is read as one
/// little-endian 32-bit word w; v1 sums the low words of m * w, v2 the low
/// and the high words. The disc's first track leaves out its first five
/// sectors but one frame, its last track its last five sectors; a disc of
/// one track both.
struct accuraterip_state {
    bool first = false;
    std::uint64_t frames = 0;  // fed so far
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    /// The words of the last frames fed, frame m at (m - 1) mod its size,
    /// which a last track takes out again: only when it ends is it known to be last.
    std::array<std::uint32_t, accuraterip_skip_frames> tail{};
};

void start_accuraterip(accuraterip_state& state, bool first_track);
/// `count` whole frames, little-endian.
void feed_accuraterip(accuraterip_state& state, const unsigned char* frames, std::size_t count);
struct accuraterip_sums {
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
};

/// The sums of the frames fed so far.
accuraterip_sums finish_accuraterip(const accuraterip_state& state, bool last_track);
