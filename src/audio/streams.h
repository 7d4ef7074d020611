#pragma once

// The standard streams and the null device, as the run uses them.

#include <cstdio>

/// A regular file or block device: it has a size.
bool sizeable_stream(std::FILE* f);

/// Bytes from the current position to the end, -1 when not a regular file or block device.
long stream_remaining(std::FILE* f);

/// The null device, for the messages of a quiet run.
std::FILE* open_bit_bucket();

/// On the way out of any run: what the block still holds for an output goes
/// out (failures ignored), and the input's copy for the kernel is closed.
void release_blocks();

/// Sets a standard stream's buffering for its role: none for the input,
/// whose audio passes the block; 128 KiB for standard output's messages.
void give_input_buffer(std::FILE* f);
void give_output_buffer(std::FILE* f);
