#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The records that carry a run's state from sector to sector. The steps that
// work on them take them as parameters; the run state holds one of each.

/// Carries one chunk through the processing chain.
struct process_info {
    std::uint32_t n_in = 0;   // bytes of audio in the chunk, a multiple of 4
    std::uint32_t n_out = 0;  // bytes to write after processing
    int at_eof = 0;           // the input ended with this chunk
    int host_little = 1;      // the order the host-order steps read and write
    int in_little = 1;        // byte order of the chunk as it enters the chain
    int out_little = 0;
    std::int16_t iscale = 100;
    float fscale = 1.0f;
    int swapchannels = 0;
    int monostereo = 0;       // 3: to mono and back
    int silencecuts = 0;
    std::uint16_t silencethresh = 10;
    std::uint16_t silencedelay = 30;
    int verbose = 0;
    std::uint64_t fadein_left = 0;   // fade sectors still to come, this one included
    std::uint64_t fadeout_left = 0;
};

/// Run-long state of the fades: length + 1 of the fade in progress, or 0.
struct fade_state {
    std::uint64_t fadein_total = 0;
    std::uint64_t fadeout_total = 0;
};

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
    // write no text until the input has ended.
    int keep = 0;
    int defer = 0;
    /// Keep a chunk of value 0 that holds a non-zero sample as 1, so that
    /// threshold 1 over the kept values parts the sectors as threshold 0 does.
    int zero_apart = 0;
    kept_values kept;
};

/// Run-long state of the information report.
struct silence_report {
    int title_done = 0;
    std::int64_t pending_start = -1;
    std::uint64_t reported_end = 0;
    std::string text;  // the report text of the current chunk
};
