#pragma once

// Raw, cdr and wav inputs, from a file or standard input through the block:
// the samples as they lie, or, for a wav of another layout, converted.

#include <cstdio>
#include <memory>
#include <string_view>

#include "audio/input_source.h"

/// The CD audio of such an input, before it is opened (see audio/sources.h).
long probe_pcm_input(const input_spec& in, messages& m);

/// Opens such an input and reads its header (see audio/sources.h).
std::unique_ptr<input_source> open_pcm_input(const input_spec& in, messages& m);

/// The input's stream, opened (standard input, or the named file, shown on
/// the message stream first) and unbuffered; ends the run where it cannot be.
std::FILE* open_input_stream(const input_spec& in, messages& m);

/// Closes the stream of a named input (standard input stays open); a failure
/// ends the run.
void close_input_stream(std::FILE* f, bool named);

/// Such an input from its open stream, of which `taken` was read already.
std::unique_ptr<input_source> pcm_source_of(std::FILE* f, const input_spec& in, std::string_view taken,
                                            messages& m);
