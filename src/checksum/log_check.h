#pragma once

// What a run says of each track's sums: the sums themselves, and how they
// compare with those a rip log gives for the track.

#include <string>

#include "checksum/rip_log.h"
#include "checksum/track_sums.h"

/// "Checksums:         CRC ..., AccurateRip v1 ..., v2 ..., MD5 ...", with its newline.
std::string checksums_line(const track_sums& sums);

struct log_check {
    std::string lines;  // one for each sum the log gives, each with its newline
    int compared = 0;   // sums the log gives
    int differing = 0;  // of those, sums that differ
};

/// Track `number`'s sums against the log's: "Track NN: CRC XXXXXXXX matches
/// the log" or "..., the log says YYYYYYYY", the same for each AccurateRip
/// sum the log gives; a line that says so where it gives none.
log_check check_against_log(long number, const track_sums& sums, const logged_track& logged);
