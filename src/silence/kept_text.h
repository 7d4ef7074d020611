#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "silence/detector.h"

/// The chunks that reached the detector: one per kept value, and the empty
/// read that ended the input when the last value's chunk did not.
std::size_t kept_chunks(const kept_values& kept);

/// Replays chunk `chunk` of a finished input through `det` at `threshold`
/// (>= 1): what the detector found in it then, its value shown.
silence_step replay_cut_step(const kept_values& kept, std::size_t chunk, unsigned threshold, unsigned delay,
                             silence_detector& det);

/// The line of cut numbers "0C ... NC\n", one "%ldC" a cut, single spaces between.
std::string cut_numbers_line(const std::vector<std::uint64_t>& cuts);
