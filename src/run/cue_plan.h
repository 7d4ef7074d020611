#pragma once

// Cutting by a cue sheet: the sheet read and checked before anything is
// written, the input and its format chosen, the cut numbers made.

#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "run/layout_state.h"

/// Under --cuesheet: refuses --cut and --gaps middle, reads and checks the
/// sheet, takes its image as the input unless one was given and its type as
/// the input format unless an input option was given, and makes its tracks,
/// whose starts (and the input's end) are the run's cut numbers.
void load_cue_sheet(settings_record& s, layout_state& l, messages& m);

/// Checks the sheet against the input once its size is known (`insize`
/// bytes, -1 unknown): first a WAVE file that is a wav or FLAC file and a
/// FLAC file that is one, where its head can be read without consuming it,
/// then no index at or past the end.
void check_cue_input(const settings_record& s, layout_state& l, long insize);

/// For a WAVE image from a pipe or FIFO: the fault to report when the header
/// the run reads is no RIFF, RF64 or BW64 (nor FLAC); else empty.
std::string unread_wave_fault(const settings_record& s, const layout_state& l);

/// For a FLAC image from a pipe or FIFO: the fault to report when the stream
/// the run reads is no FLAC; else empty.
std::string unread_flac_fault(const settings_record& s, const layout_state& l);

/// The first four bytes of the input (fewer when it is shorter), read where
/// they lie without moving or buffering it, or "?" where that cannot be
/// done: a pipe or FIFO.
std::string input_head(const char* infile);

/// After the last track: the tracks of the sheet that start at or after the
/// end of the input (`cd_bytes` of CD audio, known only now from a pipe) end
/// the run as a stream error, since they could not be written.
void check_tracks_reached(const settings_record& s, const layout_state& l, long cd_bytes);
