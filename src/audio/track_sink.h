#pragma once

// Where a run writes a track. Every output format (wav, cdr and raw, to
// files and pipes) stands behind one small interface: the run opens a sink
// per track, writes it and finishes it, and a new format is one new sink.

#include <cstddef>
#include <string>
#include <vector>

#include "base/settings.h"
#include "flac/flac_encoder.h"

struct messages;

/// How the run's tracks are written.
struct sink_settings {
    int format = fmt_cdr;
    bool little = false;  // the byte order of the samples written
    /// A file that exists already is not replaced: not even one that appeared
    /// since the run's checks.
    bool noclobber = false;
    /// FLAC: the level of compression.
    int flac_level = flac_default_level;
};

/// One track as the run opens it.
struct track_opening {
    /// The file, empty for standard output.
    std::string name;
    /// The audio the track will hold, when known before its first sample;
    /// -1 else. A header on a pipe is written once, with it.
    long known_bytes = -1;
    /// The descriptor of the input being read (-1 for none): no track may be it.
    int input = -1;
    /// FLAC: the track's tags, NAME=value.
    std::vector<std::string> tags;
};

class track_sink {
public:
    virtual ~track_sink() = default;

    /// Samples (or a silence mode's text) in the track's format and order.
    virtual void write(const void* data, std::size_t count) = 0;
    /// Completes the track (padding, the header's sizes) and closes it; a
    /// failure ends the run.
    virtual void finish() = 0;
    /// On the way out of a failure: what waits goes out, failures ignored, and
    /// the track is closed as it stands; an `interrupted` wav track gets the
    /// sizes of what it holds, so that it reads whole.
    virtual void abandon(bool interrupted) = 0;
    /// Bytes of the track so far, header included.
    virtual long bytes() const = 0;
    /// Bytes of the track's header.
    virtual long header_bytes() const = 0;
    /// Bytes of CD audio the track holds (for a sheet of the tracks).
    virtual long audio_bytes() const { return bytes() - header_bytes(); }
};
