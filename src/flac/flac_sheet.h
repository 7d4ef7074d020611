#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flac/flac_metadata.h"

/// A CUESHEET block as the text of a cue sheet of one FILE, `file_name` of
/// type WAVE: REM DATE and GENRE, PERFORMER (ALBUMARTIST, else ARTIST) and
/// TITLE (ALBUM) from the tags where they hold them, CATALOG, then each track
/// with its FLAGS PRE, ISRC and indexes. Offsets in samples at `sample_rate`
/// become CD times to the nearest sector; the lead-out is left out. Quotes
/// and control characters of a tag or name, which the text could not hold,
/// become ' and blanks; in a catalog number or ISRC all but letters and
/// digits become '?'.
std::string flac_sheet_text(const flac_cue_sheet& sheet, unsigned sample_rate, std::string_view file_name,
                            const std::vector<std::string>& comments);
