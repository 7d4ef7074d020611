#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Synthetic sides of a record, 16-bit stereo at 44100 Hz, the same samples on
// every run: songs of several kinds over a surface that never stops, pink-ish
// noise with rumble and crackle, gaps of that surface between the songs, and
// a run-out groove whose thumps come round once a turn. Levels are RMS over
// both channels in dB relative to 32768 (a full-scale square wave).

enum class song_kind {
    held_chords,    // chords of three notes and their overtones, held for a second or more
    plucked_notes,  // notes that fall some 30 dB before the next one
    drum_hits,      // short hits with a quiet bass line between them
    quiet_passage,  // loud chords, a passage 15 to 20 dB below them, loud again
    faded,          // held chords that fade in and fade out
};

struct side_song {
    song_kind kind = song_kind::held_chords;
    /// The level of its loud parts.
    double level_db = -18;
    double seconds = 5;
};

struct side_layout {
    std::string name;
    std::uint64_t seed = 1;
    /// The pink noise of the surface, without rumble and crackle.
    double floor_db = -60;
    /// Rumble: its peak amplitude over the pink noise's RMS.
    double rumble = 1.5;
    /// Crackle: clicks a second.
    double clicks_per_second = 2;
    double lead_in_seconds = 1;
    std::vector<side_song> songs;
    /// Between consecutive songs: one fewer than the songs.
    std::vector<double> gap_seconds;
    /// A thump in the middle of the gap of this number (none when past the last).
    std::size_t thump_in_gap = 99;
    /// The run-out groove after the last song: its length and its thumps.
    double run_out_seconds = 4;
    int run_out_thumps = 2;
};

struct built_side {
    std::vector<std::int16_t> samples;  // interleaved left, right
    std::uint64_t frames = 0;
    /// Sectors of the side, a partial last one counted.
    std::uint64_t sectors = 0;
    /// Each song's frames: its first sound, and one past its last.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> songs;
    /// Each thump's frames, in order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> thumps;
    /// The quietest level the songs are built to hold (a note's tail, the bass
    /// line between hits, a quiet passage; fades aside), and the level of the
    /// surface's pink noise.
    double quietest_music_db = 0;
    double surface_db = 0;
};

built_side build_side(const side_layout& layout);

/// The sides the tests run over: every kind of song, floors from -66 to
/// -56 dB, gaps of 1.5 to 4 s, one or two thumps in each run-out groove.
const std::vector<side_layout>& test_sides();

/// The samples as little-endian bytes, as a raw or wav file holds them.
std::string side_bytes_le(const built_side& side);
