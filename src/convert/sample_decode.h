#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/pcm_layout.h"

/// How one source sample is stored: little endian, 8-bit unsigned, the
/// other integers signed, floats IEEE.
enum class sample_coding { unsigned8, signed16, signed24, signed32, float32, float64 };

/// The coding of a layout that classify_pcm accepts.
sample_coding coding_of(const pcm_layout& layout);

/// Bytes of one sample in `coding`.
unsigned sample_bytes(sample_coding coding);

/// Decodes `count` samples, `stride` bytes apart from `in`, into 16-bit
/// units (full scale 32768), keeping the fraction of wider samples: all the
/// samples with a stride of one sample, or one channel's with a stride of a
/// frame. A float NaN becomes 0 and a float beyond 4 times full scale is held
/// there: the resampler sees only finite values, and its output stays far
/// within an int32. Returns the number of NaN samples.
std::size_t decode_samples(sample_coding coding, const unsigned char* in, std::size_t count, std::size_t stride,
                           float* out);

/// For 8- and 16-bit sources, whose samples are CD samples exactly: writes
/// `frames` frames as 16-bit little-endian stereo, a mono sample to both sides.
void copy_exact_frames(sample_coding coding, unsigned channels, const unsigned char* in,
                       std::size_t frames, unsigned char* out);
