#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/pcm_layout.h"
#include "convert/quantise.h"
#include "convert/sample_decode.h"

struct soxr;

/// Deletes a libsoxr resampler; lets a converter record own one.
struct soxr_deleter {
    void operator()(soxr* resampler) const;
};

enum class conversion_path {
    copy,      // 8 or 16 bits at 44100 Hz: exact, no dither
    quantise,  // wider or float samples at 44100 Hz: dithered
    resample,  // any other rate: resampled, then dithered
};

/// A conversion of one stream of source samples to CD audio in progress.
/// Assigning {} releases everything it holds.
struct pcm_converter {
    pcm_layout layout;
    sample_coding coding = sample_coding::signed16;
    conversion_path path = conversion_path::copy;
    std::unique_ptr<soxr, soxr_deleter> resampler;
    /// Bytes of a frame that a feed ended in the middle of.
    std::array<unsigned char, 16> partial{};
    unsigned partial_bytes = 0;
    /// Decoded source samples (channel after channel when resampled, else
    /// interleaved), and the resampler's output, in 16-bit units.
    std::vector<float> block;
    std::size_t block_used = 0;  // frames in `block` not yet resampled
    std::vector<float> resampled;
    std::uint64_t frames_in = 0;    // whole source frames fed
    std::uint64_t frames_sent = 0;  // of those, given to the resampler
    std::uint64_t frames_out = 0;
    std::uint64_t saturated = 0;
    std::uint64_t nan = 0;  // source samples that were no number
    dither_state dither;
    /// The last frame written, repeated where the resampler falls short.
    std::array<unsigned char, 4> last_frame{};
    bool started = false;
    bool finished = false;
    /// Set by a failed step; every later step returns it and does nothing.
    std::string error;
};

/// Makes `converter` a fresh conversion of samples in `layout` (CD audio or
/// convertible). Returns "" or, for a layout it does not take or a resampler
/// that can not be made, a one-line reason.
std::string start_pcm_converter(pcm_converter& converter, const pcm_layout& layout);

/// Converts source sample bytes, split anywhere, appending CD audio
/// (16-bit little-endian stereo) to `out`. Returns "" or the converter's error.
std::string feed_pcm_converter(pcm_converter& converter, std::string_view data, std::string& out);

/// Ends the input: appends the rest of the output, so that all in all
/// cd_output_frames(whole frames fed, rate) frames were written. The
/// resampler's surplus is left out; a shortfall repeats the last frame, or
/// is silence where there was none. Bytes of an incomplete last frame are
/// dropped. Returns "" or the converter's error.
std::string finish_pcm_converter(pcm_converter& converter, std::string& out);

/// Output samples (two a frame) that lay beyond full scale and were held at
/// -32768 or 32767.
std::uint64_t saturated_samples(const pcm_converter& converter);

/// Source samples that were NaN, taken as silence.
std::uint64_t nan_samples(const pcm_converter& converter);
