#pragma once

// What a CD player or burner demands of the tracks on a disc.

#include <string>
#include <vector>

#include "base/cd.h"
#include "layout/track_layout.h"

/// A track as it lands on the disc.
struct disc_track {
    int number = 0;
    long sectors = 0;      // from INDEX 01 to the track's end, in files
    long file_pregap = 0;  // audio before INDEX 01 in files (a track 0, an INDEX 00)
    long pregap = 0;       // silence added before it
    long postgap = 0;      // silence added after it, part of the track
};

struct short_track {
    int number = 0;
    long sectors = 0;  // with its postgap, without its pregap
};

struct red_book_report {
    std::vector<short_track> short_tracks;  // under 4 seconds
    long tracks = 0;
    long total_sectors = 0;  // files and added silence
    bool too_many_tracks = false;
    bool too_long = false;
};

red_book_report check_red_book(const std::vector<disc_track>& tracks);

/// One line per fault, newline included, for the caller to print.
std::vector<std::string> red_book_messages(const red_book_report& report);

/// The tracks of a layout of files as they land on a disc: from INDEX 01 to
/// the next track's first index, the audio before INDEX 01 its pregap.
std::vector<disc_track> disc_tracks_of_layout(const disc_layout& layout);

/// The tracks of one image of `image_sectors` (the first starts at the image's
/// start, as in its TOC).
std::vector<disc_track> disc_tracks_of_image(const std::vector<image_track>& tracks, long image_sectors);
