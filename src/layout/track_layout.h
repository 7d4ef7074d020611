#pragma once

// What the writers of cue sheets and TOC files are told about the tracks.

#include <cstddef>
#include <string>
#include <vector>

#include "layout/cue_sheet.h"

struct disc_fields {
    std::string catalog;
    std::string title;
    std::string performer;
    std::string songwriter;
    std::vector<cue_remark> remarks;
};

/// One written file, in the order of the disc.
struct layout_file {
    std::string name;  // as it is to appear in the sheet (see sheet_file_name)
    cue_file_type type = cue_file_type::wave;
    long sectors = 0;  // its length, a partial last sector counted whole
};

/// Where an index of a track lies: in which file, and how far into it.
struct layout_index {
    int number = 1;        // 00 (a pregap held in files), 01, 02 ... 99
    std::size_t file = 0;  // into disc_layout::files
    long offset = 0;       // sectors from the file's start
};

/// A track of the disc, with the text its sheet gave it.
struct layout_track {
    int number = 0;
    std::vector<layout_index> indexes;  // numbers from 00 or 01 up by one, places ascending
    long pregap = 0;                    // silence before the track, in no file
    long postgap = 0;                   // silence after it
    std::string title;
    std::string performer;  // the track's own; empty when the sheet names only the disc's
    std::string songwriter;
    std::string isrc;
    std::vector<std::string> flags;  // DCP, 4CH, PRE, SCMS
    std::vector<cue_remark> remarks;
};

/// Files and the tracks whose indexes lie in them: the audio of a track runs
/// from its first index to the next track's first index (the last to the end
/// of the last file).
struct disc_layout {
    disc_fields disc;
    std::vector<layout_file> files;
    std::vector<layout_track> tracks;
};

/// The sector of the disc's audio where an index lies: the lengths of the
/// files before it and its offset.
long layout_position(const disc_layout& layout, const layout_index& index);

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

/// What makes the layout unwritable: track numbers not 1 to 99 ascending,
/// index numbers that do not go up by one from 00 or 01, index places that do
/// not ascend or lie outside their file, a file that holds no index, negative
/// lengths, a malformed ISRC, catalog or flag, an unwritable name. Empty when
/// it is fine.
std::string check_layout(const disc_layout& layout);

/// The same for the tracks of an image: numbers 1 to 99 ascending, every
/// INDEX 00 at or before its INDEX 01, both before the next track's, and (when
/// image_sectors is not -1) every INDEX 01 before the image's end.
std::string check_image_tracks(const std::vector<image_track>& tracks, long image_sectors);
