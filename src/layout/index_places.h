#pragma once

// Where every index of a cue sheet lands in the track files cut from its
// image: the layout that the written cue sheet and TOC describe.

#include <string>
#include <vector>

#include "layout/cue_sheet.h"
#include "layout/track_layout.h"

/// A track file a run wrote, and where its audio lies in the input.
struct written_track {
    int number = 0;  // its output number: the TRACK number, 0 for the audio before track 1
    std::string file;
    cue_file_type type = cue_file_type::wave;
    long sectors = 0;  // the file's length, a partial last sector counted whole
    long from = 0;     // the input's sector where its audio starts
    long audio = 0;    // the input's sectors in it
    long lead = 0;     // sectors of silence written before that audio
};

/// The disc of the written files. Without a sheet every file is a track of
/// its own number with INDEX 01 at its start. With one, every index of the
/// sheet lies in the file that holds its sector, that far past the file's
/// first sector of input (the silence before it counted), or at the file's
/// start when it is that sector. Audio before the first track's first index
/// is that track's pregap: its INDEX 00 moves to the start. An index in no
/// file is left out, and so is a track whose INDEX 01 is in none.
disc_layout layout_of_written(const cue_sheet* sheet, const std::vector<written_track>& files);
