#pragma once

#include <cstdint>
#include <vector>

#include "silence/detector.h"

/// A sound interval: start and end (exclusive) as the detector prints them,
/// and its first and last sectors whose value reaches the threshold.
struct sound_interval {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t first_sound = 0;
    std::uint64_t last_sound = 0;
};

/// The intervals the detector prints for this input, threshold and delay.
/// A sector is silent when its value is below the threshold. Values cannot
/// tell digital zero from a DC offset, so the detector's threshold 0 has no
/// equivalent here: at 0 every sector is sound.
std::vector<sound_interval> find_intervals(const kept_values& kept, unsigned threshold, unsigned delay);
