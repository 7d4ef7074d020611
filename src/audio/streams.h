#pragma once

#include <cstddef>
#include <cstdio>

/// Size in bytes from the current position, -1 when not sizeable. For wav
/// input, the trusted data bytes after the header, walked from the current
/// position, and for samples to convert the CD audio they make.
long probe_size(const char* name, std::FILE* fallback, int informat, int noconvert);

/// Bytes from the current position to the end, -1 when not a regular file or block device.
long stream_remaining(std::FILE* f);

void open_input(const char* name);
void close_input();
/// Reads up to count bytes; fewer only at the end of the input (or of its
/// trusted data). In place: the bytes lie in the input's block, where they
/// may be changed and written out until the next read.
unsigned char* read_input_in_place(std::size_t count, std::size_t& got);
/// 1 once a read has reached the end of the input or of its trusted data.
int input_eof();
/// For a run whose chain changes no byte: the samples of a regular input file
/// are then not read but copied by the kernel as they are written.
void pass_samples_by_kernel();
/// Ends the input's audio after `bytes` more bytes; the rest is read and dropped.
void limit_input(long bytes);

/// Opens the output of a track: standard output (null), or the named file.
/// Notes whether the output can take a header rewrite and where it begins.
void open_output(const char* file);
void close_output();
std::size_t write_output(const void* buffer, std::size_t count);
/// Writes without counting the bytes in bytes_out (a header).
void put_output(const void* buffer, std::size_t count);
/// Flushes the output, reporting a failure as a write error.
void flush_output();
/// On the way out of a failure: writes what is queued, ignoring errors, and
/// returns where the output then stands, -1 when unknown.
long flush_output_quietly();
/// Flushes, then moves the output to `offset`; false (errno set) where it cannot seek.
bool seek_output(long offset);

std::FILE* open_bit_bucket();
/// Closes what is open, ignoring errors. Used on the way out of a failure.
void close_all();

/// Sets a standard stream's buffering for its role: none for the input,
/// whose audio passes the block; 128 KiB for standard output's messages.
void give_input_buffer(std::FILE* f);
void give_output_buffer(std::FILE* f);
