#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/records.h"

/// The chunks that reached the detector: one per kept value, and the empty
/// read that ended the input when the last value's chunk did not.
std::size_t kept_chunks(const kept_values& kept);

/// Replays chunk `chunk` of a finished input through `det` at `threshold`
/// (>= 1) and sets `text` to what the detector wrote for it then: the
/// "S%hu " item under verbose and the cut-number line it closed, if any.
void replay_cut_step(const kept_values& kept, std::size_t chunk, unsigned threshold, unsigned delay,
                     int verbose, silence_detector& det, std::string& text);

/// The line of cut numbers "0C ... NC\n", one "%ldC" a cut, single spaces between.
std::string cut_numbers_line(const std::vector<std::uint64_t>& cuts);
