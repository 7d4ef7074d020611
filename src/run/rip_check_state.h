#pragma once

// What a run keeps for --checksums and --verify: the rip log's tracks, read
// before anything is written, and the sums of the tracks as they are written.

#include <string>
#include <vector>

#include "checksum/checksum_stream.h"
#include "checksum/rip_log.h"

/// A track inside the one file of a run that writes an image.
struct track_in_image {
    long from = 0;  // its first byte in the file's samples
    int number = 0;
    bool disc_track = true;
};

struct rip_check_state {
    std::vector<logged_track> log;  // under --verify
    checksum_stream stream;
    /// The sums in progress: of a track file, or of a track of the image.
    bool in_track = false;
    int track_number = 0;
    bool disc_track = false;  // not a track 00
    long written = 0;         // samples summed in the run so far, all tracks
    long track_from = 0;      // where in those the track in progress began
    long file_from = 0;       // and where the file being written began
    /// An image's tracks, the next to begin, and the lines of those ended.
    std::vector<track_in_image> image_tracks;
    std::size_t next_image_track = 0;
    std::string image_lines;
    /// The disc's tracks so far: where each began in the samples summed.
    std::vector<long> disc_starts;
    long compared = 0;  // sums of the log compared
    long differing = 0;
};
