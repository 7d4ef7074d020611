#pragma once

// The cut control: which chunk belongs to which track, and each track's sink
// opened, written and finished on the way, with the silence around it.

#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "audio/input_source.h"
#include "audio/sinks.h"
#include "base/cd.h"
#include "process/process_info.h"
#include "run/run_context.h"
#include "run/track_jobs.h"

/// The tracks of a run as the sector loop writes them.
struct track_control {
    explicit track_control(run_context& c) : ctx(c), settings(sink_of(c.settings)) {}

    run_context& ctx;
    sink_settings settings;
    /// The input, which no track may be written over; null before it opens.
    const input_source* input = nullptr;
    std::unique_ptr<track_sink> sink;  // the track open, or none
    /// FLAC track files: encoded by jobs of their own.
    std::unique_ptr<track_jobs> jobs;
    std::string name;                  // its file, empty for standard output
    std::time_t started = -1;
    int index = 1;          // the current track's number
    long next_sector = 0;   // chunk on which the cut control decides next
    long cut_end = 0;       // first sector after the current track
    long first_cut = 0;
    long last_cut = 0;
    long bytes_total = 0;   // written to the tracks closed so far
};

/// 1 when the chunk just read belongs to a track. Opens and closes tracks and
/// arms the fade counters on the way. Called once per chunk. `defer`: an
/// analysis of the whole input opens its track only once its text is known.
int cut_control(track_control& t, process_info& pinfo, bool defer);
/// Opens track n: its sink, with a wav header, and the start silence.
void open_track(track_control& t, int n);
/// Writes to the open track; nothing for 0 bytes.
void write_track(track_control& t, const void* data, std::size_t count);
/// Finishes and closes the open track, if any, and prints its statistics;
/// `last`: no track follows in this run.
void close_track(track_control& t, bool last);
/// After the last track: waits for the tracks still being encoded, with
/// their statistics.
void finish_tracks(track_control& t);
/// On the way out of a failure, before its line: the tracks handed to their
/// jobs whole are completed and their text written, as a run of one job
/// would have written them; an interrupted open track gets what the loop
/// wrote to it. Returns the fault of the first track that failed, if any.
std::optional<fatal_exit> settle_jobs(track_control& t, bool interrupted);
/// On the way out of a failure: the open track is left as it stands, an
/// interrupted wav track with the sizes of what it holds.
void abandon_track(track_control& t, bool interrupted);
/// What is being written, for the line of an interrupted run: the open
/// track's file or "(stdout)", or null.
const char* track_being_written(const track_control& t);

/// The longest fade-out a run holds back in memory while it cannot know
/// where the input ends.
inline constexpr long longest_held_fadeout = 10 * bytes_per_second;

/// True when a track fades out where an input of unknown size ends.
bool fadeout_needs_ring(const run_context& ctx);
