#pragma once

// Every file a run touches, checked as one set before anything is written:
// no output may be an input, and no two outputs one file.

#include <cstdio>

#include "base/settings.h"
#include "run/layout_state.h"

/// The inputs (the named or redirected input, the cue sheet, the image it
/// names, the rip log) against the outputs (each track file the run may write, the cue
/// sheet, TOC and plot it writes, standard output when `stdout_used`, and
/// standard error), by the files the names stand for. An output that is an
/// input ends the run with kind 3, "output file is the input file: NAME"
/// (not written to standard error when that is the input: `errors`, where
/// error lines go, is set to standard output or none then); two outputs that
/// are one file with kind 2.
void check_run_files(const settings_record& s, const layout_state& l, bool stdout_used, std::FILE*& errors);

/// The part of that check that can be made before the cue sheet is read:
/// standard output and error against the inputs named so far.
void check_standard_streams(const settings_record& s, bool stdout_used, std::FILE*& errors);
