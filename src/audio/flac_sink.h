#pragma once

// FLAC tracks, encoded by libFLAC from CD audio.

#include <memory>
#include <string>

#include "audio/track_sink.h"

/// Opens a FLAC track (see audio/sinks.h) at the level its settings give with its tags.
/// Its known bytes of CD audio go into STREAMINFO up front, which is all a
/// pipe gets; on a file STREAMINFO and the seek table are completed at the end.
std::unique_ptr<track_sink> open_flac_sink(const sink_settings& settings, const track_opening& track, messages& m);
