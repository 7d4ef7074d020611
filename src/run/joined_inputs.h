#pragma once

// Many inputs read one after the other as one stream: the inputs of --join,
// or the FILEs of a cue sheet. Each is checked before anything is written,
// and their starts are the tracks of the sheets written.

#include <string>
#include <vector>

#include "audio/input_source.h"
#include "base/messages.h"
#include "base/settings.h"
#include "layout/file_join.h"
#include "run/layout_state.h"

/// Every input opened and its header read, as the run will, then closed again;
/// returns their CD audio in bytes (-1: unknown), whole frames but for the
/// last, as the stream takes them. One that cannot be read ends
/// the run with kind 3, its name in the line. Standard input and a FIFO are
/// read once: they are checked when their turn comes.
std::vector<long> check_joined_inputs(const std::vector<input_spec>& inputs);

/// "input NAME starts N bytes into a sector: its track starts at MM:SS:FF in
/// the sheet", for each input moved.
void print_moved_starts(messages& m, const std::vector<input_spec>& inputs, const std::vector<moved_start>& moved);

/// Under --join: refuses what cannot go with it, checks and measures the
/// inputs and reads their tags. The inputs laid end to end make a sheet of one
/// track per input, at its start rounded to the nearest sector (--fix: the
/// sector boundary at or before it), where no cut numbers cut them otherwise;
/// with --fix its tracks are the cut numbers. `--fix` without --join is refused.
void load_join(settings_record& s, layout_state& l, messages& m);

/// How the report and the silence table name the input: its file, (stdin),
/// or of many inputs the first and how many more: "a.wav + 2 more (joined)".
std::string input_title(const settings_record& s, const layout_state& l);

/// The CD audio of the joined inputs together, -1 when that of any one is unknown.
long joined_size(const layout_state& l);

/// After the run's cut numbers are resolved (`cuts`, sectors): under --image
/// the input's sector where the image starts, and with more than two cut
/// numbers the sheet they make, a track from each but the last.
void plan_image(const settings_record& s, layout_state& l, const std::vector<long>& cuts);
