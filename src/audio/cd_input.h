#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/pcm_converter.h"

/// The input's samples as CD audio: read as they stand, or converted on the
/// way from another layout. Assigning {} starts afresh.
struct cd_input {
    bool converting = false;
    pcm_converter converter;
    std::string ready;           // converted audio not yet handed out
    std::size_t handed = 0;      // bytes of `ready` already handed out
    bool finished = false;       // the input has ended and all of it is in `ready`
    bool ended = false;          // a read came short: nothing more to come
    long bytes = 0;              // CD audio handed out when converting
};

/// Makes `in` convert samples of `layout`, which the converter takes.
void start_cd_conversion(cd_input& in, const pcm_layout& layout);

/// Reads up to count bytes of CD audio (`got` of them; fewer only at the end
/// of the input), in place: they may be changed until the next read.
unsigned char* read_cd_input(cd_input& in, std::size_t count, std::size_t& got);

/// 1 once a read has reached the end of the input: as with a file, a read
/// that ends exactly at the end leaves it 0 until the next read.
int cd_input_eof(const cd_input& in);

/// Bytes of CD audio read so far.
long cd_bytes_read(const cd_input& in);

/// Output samples the conversion held at full scale.
std::uint64_t cd_input_saturated(const cd_input& in);

/// Source samples of a float input that were NaN, converted to silence.
std::uint64_t cd_input_nan(const cd_input& in);
