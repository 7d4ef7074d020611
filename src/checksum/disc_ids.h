#pragma once

// The IDs by which the AccurateRip and CDDB databases know a disc, from where
// its tracks start.

#include <cstdint>
#include <string>
#include <vector>

struct disc_ids {
    long tracks = 0;
    std::uint32_t accuraterip1 = 0;  // the starts and the lead-out, summed
    std::uint32_t accuraterip2 = 0;  // the starts weighted by their track numbers
    std::uint32_t cddb = 0;
};

/// `starts`: each track's first sector (INDEX 01) from the start of the disc's
/// audio, ascending, at least one; `leadout`: the sector after the last track.
disc_ids make_disc_ids(const std::vector<long>& starts, long leadout);

/// "AccurateRip ID:" and "CDDB disc ID:" lines, each ending in a newline.
std::string disc_id_lines(const disc_ids& ids);
