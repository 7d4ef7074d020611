#pragma once

// What a run knows of its CD layout: the cue sheet it cuts by, the tracks
// made from it, and the track files it has written, for the sheets it writes.

#include <string>
#include <vector>

#include "layout/cue_sheet.h"
#include "layout/index_places.h"

struct layout_state {
    bool from_sheet = false;
    cue_sheet sheet;
    std::string image;                    // the input the sheet names, found from its folder
    bool image_head_unread = false;       // a WAVE image from a pipe: its head is checked as the run reads it
    std::vector<int> track_numbers;       // output track number per track, in order
    std::vector<long> track_starts;       // the input's sector where each track starts
    std::vector<written_track> written;   // the track files written so far
};
