#pragma once

// What a run keeps for --checksums and --verify: the rip log's tracks, read
// before anything is written, and the sums of the tracks as they are written.

#include <vector>

#include "checksum/checksum_stream.h"
#include "checksum/rip_log.h"

struct rip_check_state {
    std::vector<logged_track> log;  // under --verify
    checksum_stream stream;
    bool in_track = false;
    int track_number = 0;
    bool disc_track = false;  // not a cue sheet's track 0
    long track_bytes = 0;     // samples of the track in progress
    /// The run's tracks that are the disc's so far, and the length of each as
    /// written, a partial sector counted.
    int disc_tracks = 0;
    std::vector<long> disc_sectors;
    long compared = 0;  // sums of the log compared
    long differing = 0;
};
