#pragma once

#include <cstddef>
#include <cstdint>

#include "base/records.h"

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

/// 1 if the chunk is silent. Empties the text at the start of the buffer and,
/// under verbose, writes the chunk's "S%hu " item.
int silence_test(unsigned char* buffer, const process_info& pinfo);

/// The cut-number line a chunk closes, if any: the interval [start, end).
struct detector_line {
    bool closed = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

/// One chunk's step of the interval detector, given whether it is silent.
detector_line detector_advance(silence_detector& det, bool silent, bool has_samples, bool at_eof,
                               std::uint64_t delay);

/// Writes the line "%ldC %ldC\n" of a closed interval at `text`; its length, 0 when none.
std::size_t append_detector_line(char* text, const detector_line& line);

/// Runs the detector on one chunk and leaves its text (silence item, at most
/// one cut-number line) at the start of the buffer; n_out is its length.
/// Keeps the chunk's value when the detector keeps them; a deferred detector
/// writes no text.
void silence_cut_step(unsigned char* buffer, process_info& pinfo, silence_detector& det);
