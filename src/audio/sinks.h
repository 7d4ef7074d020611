#pragma once

// The sinks there are, each for the formats it writes: a run opens its
// tracks here, and a new format gets its branch here.

#include <memory>
#include <string>

#include "audio/track_sink.h"
#include "base/settings.h"

struct messages;

/// The tracks of the run's settings.
sink_settings sink_of(const settings_record& s);

/// Opens a track; a named one is shown on the message stream first.
std::unique_ptr<track_sink> open_track_sink(const sink_settings& settings, const track_opening& track, messages& m);
