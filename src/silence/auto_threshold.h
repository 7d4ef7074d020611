#pragma once

#include <cstdint>
#include <vector>

/// A threshold (>= 1) chosen from the silence values of a whole input, for
/// gaps of at least `delay` sectors: just above the loudest noise floor that
/// the gaps show, or 1 (digital zero alone is silent) when they show none.
unsigned choose_threshold(const std::vector<std::uint16_t>& values, unsigned delay);

/// The next threshold to try when too few gaps were usable: max(t + 1, ceil(1.25 t)).
unsigned raised_threshold(unsigned threshold);

/// The histogram bin of a value >= 1: 16 bins an octave, at most 2.4 bins
/// under 16 * log2(value), exact at powers of two. Values up to 65535 fill 256 bins.
int value_bin(unsigned value);

/// The smallest value >= 1 whose bin is `bin` or above.
unsigned bin_floor(int bin);
