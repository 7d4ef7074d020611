#pragma once

// Several inputs read as one stream, in order: at most one open at a time,
// each with its own header and format, the next opened when one ends.

#include <memory>
#include <vector>

#include "audio/input_source.h"

struct fatal_exit;
struct messages;

/// How a line names an input: its file, or (stdin).
const char* shown_input(const input_spec& in);

/// A fault of an input's header does not say which of many inputs it is: the
/// line of `e` now does ("input NAME: ..."). A file that cannot be opened is
/// named by its opening line already.
void name_the_input(fatal_exit& e, const input_spec& in);

/// The CD audio of the inputs together, -1 when that of any one is unknown.
long probe_sequence_size(const std::vector<input_spec>& inputs, messages& m);

/// The inputs as one source, the first opened now. Its samples all come in
/// the byte order of the first; the samples of one in the other order are
/// turned as they are read. A sequence of one is that input's own source.
/// Of more than one, the source reads `inputs` as it goes, not a copy (a
/// thousand inputs are held once): they must outlive it.
std::unique_ptr<input_source> open_source_sequence(const std::vector<input_spec>& inputs, messages& m);
