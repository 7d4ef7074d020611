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

/// Opens a track; a named one is shown on the message stream first.
std::unique_ptr<track_sink> open_track_sink(const sink_spec& spec, const track_opening& track, messages& m);

/// Ends the run (kind 3) where a track whose length went out before its
/// audio, onto an output that cannot be rewritten, holds `audio` bytes and
/// not the `claimed` ones (-1: none claimed): an input that said more than
/// it held. What came is written; nothing makes up the rest.
void check_claimed_length(long claimed, long audio);
