#pragma once

#include <cstdint>

#include "process/process_info.h"
#include "base/settings.h"

/// Fills the record from the settings for a run, for this machine's byte order.
void init_process_info(process_info& pinfo, const settings_record& s);

/// Processes one chunk in place; afterwards the first n_out bytes are output.
/// The fades and the silence detector carry their state from chunk to chunk.
void process_chunk(unsigned char* samples, process_info& pinfo, fade_state& fades,
                   silence_detector& detector);

void convert_byte_order(unsigned char* samples, process_info& pinfo);
void to_host_order(unsigned char* samples, process_info& pinfo);
void to_output_order(unsigned char* samples, process_info& pinfo);
void swap_channels(unsigned char* samples, process_info& pinfo);

/// Exchanges the two bytes of each of `count` 16-bit samples.
void swap_sample_bytes(unsigned char* samples, std::uint32_t count);
