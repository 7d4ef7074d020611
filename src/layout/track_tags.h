#pragma once

// The tags of a track file, from the cue sheet it was cut by and the run.

#include <string>
#include <vector>

#include "layout/cue_sheet.h"

/// Where a track file stands.
struct track_place {
    /// The sheet's track, or null (the audio before its first track, or a run
    /// without a sheet).
    const cue_track* track = nullptr;
    /// TRACKNUMBER and TRACKTOTAL; a number below 0 leaves the tag out.
    int number = -1;
    int total = -1;
};

/// The tags as NAME=value, in this order: TITLE, ARTIST (the track's
/// performer, else the disc's), ALBUM, ALBUMARTIST, TRACKNUMBER, TRACKTOTAL,
/// DATE, GENRE, COMMENT (REM lines, the track's before the disc's), COMPOSER
/// (the songwriter, the track's before the disc's), ISRC; empty ones left
/// out. Then `run_tags` (NAME=VALUE): each replaces every tag of its name,
/// without regard to case, where the first of them stood, or follows the
/// rest; several of one name give it several values, and an empty value
/// leaves the name out.
std::vector<std::string> track_tags(const cue_sheet* sheet, const track_place& place,
                                    const std::vector<std::string>& run_tags);
