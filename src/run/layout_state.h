#pragma once

// What a run knows of its CD layout: the cue sheet it cuts by or describes,
// the tracks made from it, the files it joins, and the track files it has
// written, for the sheets it writes.

#include <string>
#include <vector>

#include "audio/input_source.h"
#include "layout/cue_sheet.h"
#include "layout/index_places.h"

struct layout_state {
    /// `sheet` describes the disc: read from --cuesheet, or made of the inputs
    /// of --join or the cut numbers of --image. Its tracks name the track
    /// files and go into the sheets written; their INDEX 01 are the track
    /// starts in sectors of the input (of the inputs laid end to end).
    bool from_sheet = false;
    /// The run cuts at the sheet's tracks (--cuesheet, --fix): `track_numbers`
    /// and `track_starts` are its cut numbers.
    bool cuts_by_sheet = false;
    cue_sheet sheet;
    std::string image;                    // the input the sheet names, found from its folder
    bool image_head_unread = false;       // a WAVE image from a pipe: its head is checked as the run reads it
    std::vector<int> track_numbers;       // output track number per track, in order
    std::vector<long> track_starts;       // the input's sector where each output file starts
    /// The inputs read one after the other as one stream (--join, a sheet of
    /// many FILEs), with their CD audio in bytes (-1: unknown); empty for a
    /// run of one input.
    std::vector<input_spec> joined;
    std::vector<long> joined_bytes;
    /// Of --join without cut numbers between the first and the last: the
    /// sector where each input's track starts, as the sheets state it (rounded
    /// to the nearest sector; --fix: down); empty where they cannot be placed.
    std::vector<long> joined_starts;
    std::vector<written_track> written;   // the track files written so far
};
