#pragma once

#include <cstddef>
#include <cstdint>

#include "silence/detector.h"

/// Mean absolute deviation from the mean of the chunk's samples (host order).
unsigned silence_value(const std::int16_t* samples, std::uint32_t count);

/// A gap's noise lies at or below this silence value (white noise of an RMS
/// near -44 dB); a level above it that stays put is music, however quiet.
inline constexpr unsigned noise_ceiling = 160;

/// A chunk of silence value `value` at most noise_ceiling sounds like noise:
/// from one frame to the next its samples change by at least 0.3 times
/// their mean deviation (white noise 1.4, pink noise 0.7, notes under 1 kHz
/// 0.15 and less). False for louder chunks.
bool sounds_like_noise(const std::int16_t* samples, std::uint32_t count, unsigned value);

/// Whether `bytes` of samples (host order) are silent at `threshold`, with
/// the value shown for them (none at threshold 0 or without samples).
silence_step silence_test(const unsigned char* samples, std::uint32_t bytes, unsigned threshold);

/// One chunk's step of the interval detector, given whether it is silent.
detector_line detector_advance(silence_detector& det, bool silent, bool has_samples, bool at_eof,
                               std::uint64_t delay);

/// Runs the detector on one chunk of `bytes` of samples (host order): whether
/// it is silent, its value, the interval it closed. Keeps the chunk's value
/// when the detector keeps them; a deferred detector shows nothing.
silence_step silence_cut_step(const unsigned char* samples, std::uint32_t bytes, bool at_eof, unsigned threshold,
                              unsigned delay, silence_detector& det);
