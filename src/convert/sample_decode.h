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

/// Decodes `count` samples into 16-bit units (full scale 32768), keeping the
/// fraction of wider samples. A float NaN becomes 0 and a float far beyond
/// full scale is held at 2^20, so that the resampler always sees finite values.
void decode_samples(sample_coding coding, const unsigned char* in, std::size_t count, float* out);

/// For 8- and 16-bit sources, whose samples are CD samples exactly: writes
/// `frames` frames as 16-bit little-endian stereo, a mono sample to both sides.
void copy_exact_frames(sample_coding coding, unsigned channels, const unsigned char* in,
                       std::size_t frames, unsigned char* out);
