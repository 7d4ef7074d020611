#pragma once

#include <cstdint>

#include "base/records.h"

/// Mean absolute deviation from the mean of the chunk's samples (host order).
unsigned silence_value(const std::int16_t* samples, std::uint32_t count);

/// 1 if the chunk is silent. Empties the text at the start of the buffer and,
/// under verbose, writes the chunk's "S%hu " item.
int silence_test(unsigned char* buffer, const process_info& pinfo);

/// Runs the detector on one chunk and leaves its text (silence item, at most
/// one cut-number line) at the start of the buffer; n_out is its length.
void silence_cut_step(unsigned char* buffer, process_info& pinfo, silence_detector& det);
