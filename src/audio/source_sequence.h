#pragma once

// Several inputs read as one stream, in order: at most one open at a time,
// each with its own header and format, the next opened when one ends.

#include <memory>
#include <vector>

#include "audio/input_source.h"

struct messages;

/// The CD audio of the inputs together, -1 when that of any one is unknown.
long probe_sequence_size(const std::vector<input_spec>& inputs, messages& m);

/// The inputs as one source, the first opened now. Its samples all come in
/// the byte order of the first; the samples of one in the other order are
/// turned as they are read. A sequence of one is that input's own source.
/// Of more than one, the source reads `inputs` as it goes, not a copy (a
/// thousand inputs are held once): they must outlive it.
std::unique_ptr<input_source> open_source_sequence(const std::vector<input_spec>& inputs, messages& m);
