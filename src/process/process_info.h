#pragma once

#include <cstdint>

#include "silence/detector.h"

// The records of the processing chain: one chunk on its way through it, and
// the fades from chunk to chunk. The steps take them as parameters.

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
    /// Under silencecuts: what the detector found in the chunk (its samples
    /// are not written then, n_out is 0).
    silence_step silence;
};

/// Run-long state of the fades: length + 1 of the fade in progress, or 0.
struct fade_state {
    std::uint64_t fadein_total = 0;
    std::uint64_t fadeout_total = 0;
};
