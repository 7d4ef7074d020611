#pragma once

#include <cstdint>
#include <vector>

/// A sound interval: start and end (exclusive) as the detector prints them,
/// and its first and last sectors whose value reaches the threshold.
struct sound_interval {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t first_sound = 0;
    std::uint64_t last_sound = 0;
};

/// The silence values of a whole input, one per chunk that held samples.
struct kept_values {
    std::vector<std::uint16_t> values;
    /// The last chunk was short and carried the end of input; otherwise an
    /// empty chunk followed the last whole sector.
    bool short_last = false;
};

/// The intervals the detector prints for this input, threshold and delay.
/// A sector is silent when its value is below the threshold. Values cannot
/// tell digital zero from a DC offset, so the detector's threshold 0 has no
/// equivalent here: at 0 every sector is sound.
std::vector<sound_interval> find_intervals(const kept_values& kept, unsigned threshold, unsigned delay);
