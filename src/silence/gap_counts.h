#pragma once

#include <cstdint>
#include <vector>

/// For every threshold t from 0 to 65536 (a sector is silent when its value
/// is below t), the number of gaps between the detector's intervals: the
/// runs of at least `delay` silent sectors with sound on both sides. The
/// gaps a track list can use are never more.
std::vector<std::uint32_t> gaps_by_threshold(const std::vector<std::uint16_t>& values, unsigned delay);
