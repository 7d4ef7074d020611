#pragma once

// The records of the silence detector: its state from chunk to chunk, the
// values an analysis of the whole input keeps, and what each chunk showed.

#include <cstdint>
#include <vector>

/// The silence values of a whole input, one per chunk that held samples.
struct kept_values {
    std::vector<std::uint16_t> values;
    /// The chunk that carried the end of input held samples (normally a short
    /// last one); otherwise an empty chunk followed the last whole sector.
    bool short_last = false;
    /// Per value: a quiet sector that sounds like noise (see sounds_like_noise).
    std::vector<bool> noisy;
};

/// Run-long state of the interval detector.
struct silence_detector {
    std::uint64_t sector_no = 0;
    int in_sound = 0;
    std::uint64_t sound_start = 0;
    std::uint64_t silent_run = 0;
    std::uint64_t earliest_start = 0;
    // Analyses of the whole input keep every chunk's value; deferred ones
    // show nothing until the input has ended.
    int keep = 0;
    int defer = 0;
    /// Keep a chunk of value 0 that holds a non-zero sample as 1, so that
    /// threshold 1 over the kept values parts the sectors as threshold 0 does.
    int zero_apart = 0;
    kept_values kept;
};

/// A sound interval a chunk closed: [start, end), in sectors.
struct detector_line {
    bool closed = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

/// What the detector made of one chunk.
struct silence_step {
    bool silent = true;
    /// The chunk held samples and its value was taken at a threshold above 0:
    /// the value a verbose run shows.
    bool shown = false;
    unsigned value = 0;
    detector_line line;
};
