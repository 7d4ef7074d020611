#pragma once

// The sources there are, each for the formats it reads: a run probes and
// opens its input here, and a new format gets its branch here.

#include <memory>

#include "audio/input_source.h"
#include "base/settings.h"

struct messages;

/// The input of the run's settings.
input_spec input_of(const settings_record& s);

/// Bytes of CD audio the input holds, as far as is known before it is
/// opened: -1 for a pipe or a FIFO, which is not even opened. For wav, the
/// samples its header trusts, after any conversion.
long probe_input_size(const input_spec& in, messages& m);

/// Opens the input and reads its header, with the header's messages; ends
/// the run where it cannot be opened or its samples cannot be taken.
std::unique_ptr<input_source> open_input_source(const input_spec& in, messages& m);
