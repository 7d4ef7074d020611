#pragma once

#include <cstdint>
#include <vector>

#include "silence/detector.h"

/// What the silence values of a whole input show of the surface under its
/// sound, for gaps of at least `delay` sectors.
struct floor_estimate {
    /// The input rests somewhere for a window of a delay's worth of sectors
    /// (at least 16) below the noise ceiling: digital silence or noise.
    bool found = false;
    /// The lowest level it rests on above digital silence (values of 3 and
    /// less), the noise floor, as a silence value; 0 when it rests on
    /// digital silence alone.
    unsigned floor = 0;
    /// The loudest level it rests on, which the threshold lies above.
    unsigned top_floor = 0;
    /// At least 1: with no floor, or digital zero alone, only zero is silent.
    unsigned threshold = 1;
};

/// The floor and the threshold of an input from its silence values and
/// which of them sound like noise.
floor_estimate estimate_floor(const kept_values& kept, unsigned delay);

/// estimate_floor's threshold.
unsigned choose_threshold(const kept_values& kept, unsigned delay);
