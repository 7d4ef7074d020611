#pragma once

#include <cstdint>

#include "process/process.h"

/// Run-long state of the fades: length + 1 of the fade in progress, or 0.
struct fade_state {
    std::uint64_t fadein_total = 0;
    std::uint64_t fadeout_total = 0;
};

/// Applies this chunk's fade gain (host order) and counts the counters down.
void apply_fades(unsigned char* samples, process_info& pinfo, fade_state& fades);
