#pragma once

// CD audio: signed 16-bit samples, two channels, 44100 frames a second,
// handled in sectors of 2352 bytes. The one place these numbers are written.

inline constexpr long cd_rate = 44100;
inline constexpr long cd_channels = 2;
inline constexpr long cd_bits = 16;
inline constexpr long frame_bytes = 4;
inline constexpr long sector_bytes = 2352;
inline constexpr long sector_frames = sector_bytes / frame_bytes;
inline constexpr long sectors_per_second = 75;
inline constexpr long bytes_per_second = sector_bytes * sectors_per_second;
inline constexpr long bytes_per_hundredth = bytes_per_second / 100;
/// The shortest track a CD may hold: 4 seconds.
inline constexpr long shortest_track_sectors = 4 * sectors_per_second;
/// The header this program writes: RIFF, fmt and data chunk, nothing else.
inline constexpr long canonical_wav_header_bytes = 44;
/// End of an input whose size is unknown: the most whole sectors below 2^32 bytes.
inline constexpr long longest_input = 1826091;

static_assert(sector_frames == 588 && bytes_per_second == 176400 && bytes_per_hundredth == 1764);
