#pragma once

#include <cstdint>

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

struct settings_record;

/// Fills the record from the settings for a run.
void init_process_info(process_info& pinfo, const settings_record& s, int host_little);

/// Processes one chunk in place; afterwards the first n_out bytes are output.
void process_chunk(unsigned char* samples, process_info& pinfo);

void convert_byte_order(unsigned char* samples, process_info& pinfo);
void to_host_order(unsigned char* samples, process_info& pinfo);
void to_output_order(unsigned char* samples, process_info& pinfo);
void swap_channels(unsigned char* samples, process_info& pinfo);

/// Exchanges the two bytes of each of `count` 16-bit samples.
void swap_sample_bytes(unsigned char* samples, std::uint32_t count);
