#pragma once

// FLAC tracks encoded in threads of their own, up to a number at once, fed
// by the sector loop through queues that together hold a bounded amount of
// audio. What a track says on the message stream (its file opened, its
// statistics) comes out in track order once it is done, so that the messages
// and the files are the same whatever the number of jobs.

#include <memory>
#include <optional>
#include <string>

#include "audio/track_sink.h"
#include "base/error.h"

struct messages;

class track_jobs {
public:
    /// Up to `jobs` tracks encoded at once; their text goes to `m`.
    track_jobs(messages& m, long jobs);
    ~track_jobs();
    track_jobs(const track_jobs&) = delete;
    track_jobs& operator=(const track_jobs&) = delete;

    /// Opens the track's file here, where a fault ends the run at once, and
    /// returns the sink the loop writes the track through. Its finish() hands
    /// the track to its job and returns; the job prints the track's
    /// statistics when it is done.
    std::unique_ptr<track_sink> open(const sink_settings& settings, const track_opening& track);

    /// Text to follow the "Wrote bytes" line of the track opened last (its
    /// sums), given before its sink is finished.
    void follow_written(const std::string& text);

    /// Writes the text of the tracks done so far, in order, up to the first
    /// one not done; the fault of a track that failed ends the run here.
    void report_done();

    /// Waits for every track and writes their text; returns the bytes of
    /// the track files.
    long finish_all();

    /// On the way out of a failure: the tracks handed to their jobs whole
    /// are completed, their text written, and the rest are abandoned (an
    /// `interrupted` track, its sink abandoned first, completed with what it
    /// was handed); the first track not complete says what it said by then
    /// (its file opened). Returns the fault of the first track that failed,
    /// if any: the tracks before it are whole.
    std::optional<fatal_exit> abandon(bool interrupted);

    struct state;

private:
    std::unique_ptr<state> s_;
};

/// The jobs a run may use: `jobs` when given, else one per core.
long job_count(long jobs);
