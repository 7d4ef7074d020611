#pragma once

#include <cstdint>
#include <string>

#include "base/cd.h"

/// What a wav file's fmt chunk says about its samples. The format tag is
/// already resolved: for WAVE_FORMAT_EXTENSIBLE it is the sub-format's tag.
struct pcm_layout {
    unsigned format_tag = 1;  // 1 integer PCM, 3 IEEE float
    unsigned channels = cd_channels;
    unsigned sample_rate = cd_rate;
    unsigned bits_per_sample = cd_bits;
    unsigned block_align = frame_bytes;
};

inline constexpr unsigned format_tag_pcm = 1;
inline constexpr unsigned format_tag_float = 3;
inline constexpr unsigned lowest_source_rate = 8000;
inline constexpr unsigned highest_source_rate = 384000;

enum class pcm_verdict {
    cd_audio,     // taken as it is
    convertible,  // goes through the converter
    refused,
};

struct pcm_classification {
    pcm_verdict verdict = pcm_verdict::refused;
    /// For a refusal: what the file holds and why it does not fit, one line,
    /// to follow "wav data can not be converted to CD audio: ".
    std::string reason;
};

/// Whether samples of `layout` are CD audio already, can be converted to it,
/// or neither.
pcm_classification classify_pcm(const pcm_layout& layout);

/// The length in CD frames of `frames` source frames at `sample_rate`:
/// frames * 44100 / sample_rate rounded to nearest, halves up. 0 for a rate of 0.
std::uint64_t cd_output_frames(std::uint64_t frames, unsigned sample_rate);
