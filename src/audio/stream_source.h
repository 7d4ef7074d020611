#pragma once

// Raw, cdr and wav inputs, from a file or standard input through the block:
// the samples as they lie, or, for a wav of another layout, converted.

#include <memory>

#include "audio/input_source.h"

/// The CD audio of such an input, before it is opened (see audio/sources.h).
long probe_pcm_input(const input_spec& in, messages& m);

/// Opens such an input and reads its header (see audio/sources.h).
std::unique_ptr<input_source> open_pcm_input(const input_spec& in, messages& m);
