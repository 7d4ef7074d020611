#pragma once

// The sinks there are, each for the formats it writes: a run opens its
// tracks here, and a new format gets its branch here.

#include <memory>
#include <string>

#include "audio/track_sink.h"
#include "base/settings.h"

struct messages;

/// The tracks of the run's settings.
sink_spec sink_of(const settings_record& s);

/// Opens track `name` (standard output for an empty one; a named one is
/// shown on the message stream first). `known_bytes` is the audio the track
/// will hold when known before its first sample, else -1: a header on a pipe
/// is written once, with it. `input` is the descriptor of the input being
/// read (-1 for none), which no track may be.
std::unique_ptr<track_sink> open_track_sink(const sink_spec& spec, const std::string& name, long known_bytes,
                                            int input, messages& m);
