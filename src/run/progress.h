#pragma once

// A line on the terminal that shows where a run is, rewritten in place a few
// times a second once the run has gone on for a second, and erased at the
// end. Never in a pipe or a file, and none under --quiet.

#include <chrono>
#include <string>

struct messages;

struct progress_line {
    bool on = false;
    long total = -1;  // bytes of CD audio the input holds, -1: unknown
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point next;  // not drawn before
};

/// Starts the line when the messages go to a terminal.
void start_progress(progress_line& p, messages& m, long total);

/// Notes `done` bytes of CD audio read; redraws the line when it is time.
void tick_progress(progress_line& p, messages& m, long done);

/// The text: the share done where the total is known, the time of audio
/// done, and the speed as a multiple of real time.
std::string progress_text(long done, long total, double seconds);
