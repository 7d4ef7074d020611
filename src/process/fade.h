#pragma once

#include "process/process_info.h"

/// Applies this chunk's fade gain (host order) and counts the counters down.
void apply_fades(unsigned char* samples, process_info& pinfo, fade_state& fades);
