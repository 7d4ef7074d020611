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
/// A disc holds tracks 1 to 99, each at least 4 seconds long, and an 80-minute
/// disc 79:57:74 in all; a track's index numbers run from 0 to 99.
inline constexpr int most_tracks = 99;
inline constexpr long shortest_track_sectors = 4 * sectors_per_second;
inline constexpr long longest_disc_sectors = (79 * 60 + 57) * sectors_per_second + 74;
inline constexpr int last_index_number = 99;
/// The header this program writes: RIFF, fmt and data chunk, nothing else.
inline constexpr long canonical_wav_header_bytes = 44;
/// End of an input whose size is unknown: the most whole sectors below 2^32 bytes.
inline constexpr long longest_input = 1826091;

static_assert(sector_frames == 588 && bytes_per_second == 176400 && bytes_per_hundredth == 1764);
static_assert(longest_disc_sectors == 359849);
