#pragma once

// The sinks of the formats that hold the samples as they are: raw, cdr
// (padded to whole sectors) and wav (a header before them, completed at the
// end where the output can seek, written once up front where it cannot).

#include <memory>
#include <string>

#include "audio/file_output.h"
#include "audio/track_sink.h"

struct messages;

/// Opens a track of raw, cdr or wav (see audio/sinks.h).
std::unique_ptr<track_sink> open_pcm_sink(const sink_settings& settings, const track_opening& track, messages& m);

/// The header of a wav track that opens: a placeholder to complete at the
/// end, or, where the output cannot seek, the one header it gets, with
/// `known_bytes` of audio (-1: unknown, the streaming sizes). Returns the
/// audio that one header gives, -1 where it gives none.
long start_wav_track(file_output& out, long known_bytes, messages& m);

/// The header of a wav track that ends, over the one it opened with, with the
/// sizes of what it holds (0xFFFFFFFF beyond the 32-bit fields); the output
/// stands at the track's end again. Needs a seekable output.
void finish_wav_track(file_output& out, messages& m);

/// On the way out of an interrupted run: writes what the output holds back
/// and completes the header with the sizes of what is there. Ignores failures.
void complete_wav_header_quietly(file_output& out);
