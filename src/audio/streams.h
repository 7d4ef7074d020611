#pragma once

#include <cstddef>
#include <cstdio>

/// Size in bytes from the current position, -1 when not sizeable. For wav
/// input, the trusted data bytes after the header, walked from the current position.
long probe_size(const char* name, std::FILE* fallback, int informat);

/// Bytes from the current position to the end, -1 when not a regular file or block device.
long stream_remaining(std::FILE* f);

void open_input(const char* name);
void close_input();
/// Reads up to count bytes; fewer only at the end of the input (or of its
/// trusted data).
std::size_t read_input(void* buffer, std::size_t count);
/// 1 once a read has reached the end of the input or of its trusted data.
int input_eof();
/// Ends the input's audio after `bytes` more bytes; the rest is read and dropped.
void limit_input(long bytes);

/// Opens the output of a track: standard output (null), or the named file.
/// Notes whether the output can take a header rewrite and where it begins.
void open_output(const char* file);
void close_output();
std::size_t write_output(const void* buffer, std::size_t count);
/// Flushes the output, reporting a failure as a write error.
void flush_output();

std::FILE* open_bit_bucket();
/// Refuses messages on standard output when that is the input file.
void refuse_messages_into_input(const char* infile);
/// Closes what is open, ignoring errors. Used on the way out of a failure.
void close_all();

/// Gives a stream the 128 KiB buffer reserved for its role.
void give_input_buffer(std::FILE* f);
void give_output_buffer(std::FILE* f);
