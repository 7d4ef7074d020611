#pragma once

#include <cstddef>
#include <cstdio>

// The input is read many sectors at a time into one block and handed out
// chunk by chunk in place; the output collects what is written (in place in
// that block where it can) and goes out in one system call.

/// Forgets what the block holds; a new input starts, with the whole block.
void reset_input_block();
/// Reads fill at most `bytes` of the block (more where one take asks more)
/// and copied writes go out every `bytes`, until the next reset or limit.
void limit_block_use(std::size_t bytes);
/// The next `count` bytes of `in` (at most one block), in place in the block
/// and writable until the next take. Fewer only where the input ends; a read
/// error ends the run once the bytes before it are used up.
unsigned char* take_input(std::FILE* in, std::size_t count, std::size_t& got);
/// From now on the block is not read but counted against `in`, a regular
/// file, and what is written from it the kernel copies from the file. For a
/// run whose chain changes no byte. False where `in` is no regular file.
bool leave_input_to_kernel(std::FILE* in);
/// Closes the descriptor the kernel copies from, once nothing is left to copy.
void release_input_copy();
/// The input is closed. The kernel's descriptor stays for the track still
/// open, whose last bytes may come from it, and goes when that one closes.
void end_of_input_stream();
/// An output is closed: the kernel's descriptor goes once the input has too.
void output_closed();
/// Reads `in` to its end, keeping the block as it is.
void drain_input_to_end(std::FILE* in);

/// Queues `count` bytes for `out`; bytes outside the block are copied.
/// A new output may take kernel copies again.
void start_output();
void queue_output(std::FILE* out, const void* data, std::size_t count);
/// Writes what is queued; a failure ends the run as a write error.
void flush_queue();
/// Writes what is queued, ignoring failures; on the way out of a failure.
void flush_queue_quietly();
