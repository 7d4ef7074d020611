#pragma once

// The file or standard output a track goes to, written through the block.

#include <cstddef>
#include <cstdio>
#include <string>

struct messages;

struct file_output {
    std::FILE* stream = nullptr;
    bool named = false;
    std::string name;     // the file, empty for standard output
    bool seekable = true;  // a header rewrite lands where the header is
    long base = 0;        // where in the stream this run's output began
    long bytes = 0;       // written since it opened, header included
};

/// Opens `name`, or standard output when it is empty: whatever the file held
/// before this run stays in front of its output there. A named file is shown
/// on the message stream first. Refuses a file that is the one of descriptor
/// `input` (-1: none), and under `exclusive` a file that exists.
void open_file_output(file_output& out, const std::string& name, int input, bool exclusive, messages& m);

/// A track file for a writer of its own, outside the block (a track encoded
/// in a thread of its own): the checks and the message of open_file_output
/// for `name`; standard output for an empty one. Returns the descriptor.
int open_own_output(const std::string& name, int input, bool exclusive, messages& m);

/// Queues bytes of the track; they count in `bytes`.
void write_file_output(file_output& out, const void* data, std::size_t count);
/// Queues bytes that `bytes` does not count (a header written again).
void put_file_output(file_output& out, const void* data, std::size_t count);
/// Writes what is queued; a failure ends the run as a write error.
void flush_file_output(file_output& out);
/// Flushes, then moves the output to `offset`; false (errno set) where it cannot seek.
bool seek_file_output(file_output& out, long offset);
/// Flushes and closes; a failure ends the run.
void close_file_output(file_output& out);
/// On the way out of a failure: writes what is queued, ignoring errors, and
/// returns where the output then stands, -1 when unknown.
long flush_file_output_quietly(file_output& out);
/// Closes without a word, on the way out of a failure.
void close_file_output_quietly(file_output& out);

/// Ends the run (kind 3) where a track whose length went out before its
/// audio, onto an output that cannot be rewritten, holds `audio` bytes and
/// not the `claimed` ones (-1: none claimed): an input that said more than
/// it held. What came is written; nothing makes up the rest.
void check_claimed_length(long claimed, long audio);
