#pragma once

// What the writers of cue sheets and TOC files are told about the tracks.

#include <string>
#include <vector>

#include "layout/cue_sheet.h"

struct disc_fields {
    std::string catalog;
    std::string title;
    std::string performer;
    std::string songwriter;
};

/// One written track file. Number 0 is the audio before the first track: on a
/// disc it is the next track's pregap, and of its fields only `file` and
/// `sectors` are used.
struct track_entry {
    int number = 0;
    std::string file;  // as it is to appear in the sheet (see sheet_file_name)
    cue_file_type type = cue_file_type::wave;
    long sectors = 0;  // the file's length
    long pregap = 0;   // silence before the track, not in any file
    long postgap = 0;  // silence after it
    std::string title;
    std::string performer;
    std::string songwriter;
    std::string isrc;
    std::vector<std::string> flags;  // DCP, 4CH, PRE, SCMS
};

/// One track of a single image file. index0 == index1 when it has no gap.
struct image_track {
    int number = 0;
    long index0 = 0;
    long index1 = 0;
};

/// The text of a sheet, or why it cannot be written.
struct layout_text {
    std::string text;   // LF line ends, UTF-8 (TOC: ISO-8859-1 inside strings)
    std::string error;  // empty when written
};

/// Why `name` cannot stand in a cue sheet or TOC (it holds a double quote or
/// a line break), or empty when it can.
std::string unwritable_name(const std::string& name);

/// What makes the list unwritable: numbers not 1 to 99 ascending (a track 0
/// only first, before another), negative lengths, a malformed ISRC, catalog
/// or flag, an unwritable name. Empty when it is fine.
std::string check_track_entries(const disc_fields& disc, const std::vector<track_entry>& tracks);

/// The same for the tracks of an image: numbers 1 to 99 ascending, every
/// INDEX 00 at or before its INDEX 01, both before the next track's, and (when
/// image_sectors is not -1) every INDEX 01 before the image's end.
std::string check_image_tracks(const std::vector<image_track>& tracks, long image_sectors);
