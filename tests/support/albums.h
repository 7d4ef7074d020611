#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/gap_mode.h"
#include "silence/intervals.h"

// Synthetic albums: tracks of known sounds separated by gaps of known kinds,
// 16-bit stereo at 44100 Hz, the same samples on every run. Levels are RMS
// over both channels in dB relative to 32768 (a full-scale square wave).

enum class track_sound {
    tone,                  // one sine, the right channel a quarter cycle later
    chord,                 // a major triad
    decaying_notes,        // notes retriggered before they fall 12 dB
    noise_modulated_tone,  // a sine whose level wanders with smoothed noise, +-50 %
};

enum class gap_sound { digital_zero, noise_70, noise_60, noise_50 };  // noise: white, at -70, -60, -50 dB

struct album_track {
    track_sound sound = track_sound::tone;
    double level_db = -20;
    double seconds = 8;
    /// A linear fade to zero over the track's last seconds.
    double fade_out_seconds = 0;
    /// A stretch of digital zero inside the track (none when 0 seconds).
    double pause_at_seconds = 0;
    double pause_seconds = 0;
};

struct album_gap {
    gap_sound sound = gap_sound::digital_zero;
    double seconds = 2;
};

struct album_layout {
    std::string name;
    std::uint64_t seed = 1;
    /// Before the first track; not a gap between tracks.
    album_gap lead_in{gap_sound::digital_zero, 0};
    std::vector<album_track> tracks;
    /// Between consecutive tracks: one fewer than the tracks.
    std::vector<album_gap> gaps;
    /// The input ends inside a sector of the last track; else the last track
    /// is lengthened to a whole sector.
    bool partial_end = true;
};

/// A stretch of whole sectors: first and last included.
struct sector_span {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    gap_sound sound = gap_sound::digital_zero;
};

struct built_album {
    std::vector<std::int16_t> samples;  // interleaved left, right
    std::uint64_t frames = 0;
    /// Sectors of the input, a partial last one counted.
    std::uint64_t sectors = 0;
    /// The sectors wholly inside each gap between tracks, in order.
    std::vector<sector_span> gaps;
    /// The sectors wholly inside each pause within a track, in order.
    std::vector<sector_span> pauses;
    /// Each track's frames: first, and one past its last (its fade included).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> track_frames;
};

built_album build_album(const album_layout& layout);

/// The albums the tests run over: every track and gap kind, a mix of gap kinds
/// in one album, fade-outs, quiet songs beside loud ones, short tracks, and
/// inputs ending in a partial sector or a whole one. Silence longer than a
/// second lies only in the gaps between tracks.
const std::vector<album_layout>& test_albums();

/// Albums whose songs hold pauses of digital zero, shorter than the gaps
/// between the songs but long enough to be gaps to the detector.
const std::vector<album_layout>& pause_albums();

/// The silence value of each sector (silence_value), as a run keeps them.
kept_values album_values(const built_album& album);

/// The samples as little-endian bytes, as a raw or wav file holds them.
std::string album_bytes_le(const built_album& album);

inline constexpr gap_mode every_mode[] = {gap_mode::append, gap_mode::prepend, gap_mode::middle};
/// "append", "prepend" or "middle", for test traces.
const char* mode_name(gap_mode m);
/// Fails unless `cuts` are 0, one cut inside each span (its first sector to
/// one past its last) and the end, `sectors`.
void expect_one_cut_in_each(const std::vector<std::uint64_t>& cuts, const std::vector<sector_span>& spans,
                            std::uint64_t sectors);
