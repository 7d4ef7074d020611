#pragma once

// Cue sheets as rippers write them: one image file of CD audio, or a file per
// track (or any number of files) laid end to end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gap_mode.h"

/// How the samples of a file named in a cue sheet are stored: wav, raw
/// little-endian (BINARY), raw big-endian (MOTOROLA) or FLAC.
enum class cue_file_type { wave, binary, motorola, flac };

struct cue_file {
    std::string name;
    cue_file_type type = cue_file_type::wave;
    int line = 0;
};

/// A REM line: its first word (GENRE, DATE, DISCID, COMMENT or any other)
/// and the rest, without its quotes when the rest is one quoted text.
struct cue_remark {
    std::string name;
    std::string value;  // UTF-8
    bool quoted = false;
};

struct cue_index {
    int number = 0;
    /// From the start of its file as read; once the files are laid end to end
    /// (join_sheet_files), from the start of the first.
    long sectors = 0;
    int line = 0;
    std::size_t file = 0;  // into cue_sheet::files: the FILE it stands under
};

struct cue_track {
    int number = 0;
    int line = 0;
    std::vector<cue_index> indexes;  // numbers consecutive, from 00 or 01
    /// Silence not in the image (sectors): recorded only, it moves no cut.
    long pregap = 0;
    long postgap = 0;
    std::vector<std::string> flags;  // DCP, 4CH, PRE, SCMS in upper case
    std::string isrc;
    std::string title;
    std::string performer;
    std::string songwriter;
    std::vector<cue_remark> remarks;  // the REM lines under the track
};

/// Texts in UTF-8; the run may name a FILE by its bytes instead.
struct cue_sheet {
    std::vector<cue_file> files;  // at least one, in the order of the disc
    std::string catalog;
    std::string title;
    std::string performer;
    std::string songwriter;
    std::string cdtextfile;
    std::vector<cue_remark> remarks;  // the REM lines before the first TRACK
    std::vector<cue_track> tracks;    // at least one, numbers ascending
};

/// A fault of the sheet: its line (1 for the first) and a short lower-case text.
struct cue_error {
    int line = 0;
    std::string text;
};

struct cue_parse_result {
    bool ok = false;
    cue_sheet sheet;  // when ok
    cue_error error;  // when not
};

/// Reads the whole text of a cue sheet.
cue_parse_result parse_cue_sheet(std::string_view text);

/// The name the FILE line `line` gives, byte for byte, or nothing when it is
/// no FILE line the reader takes.
std::optional<std::string> file_line_name(std::string_view line);

/// The first index at or past the end of an input of `input_sectors` (the
/// sheet's one file, or its files laid end to end), as a fault of its line (a
/// track there would hold no audio).
std::optional<cue_error> check_cue_length(const cue_sheet& sheet, long input_sectors);

/// The value of the first remark called `name` (in any case), or empty:
/// remark_value(sheet.remarks, "GENRE").
std::string remark_value(const std::vector<cue_remark>& remarks, std::string_view name);

/// The time of the track's INDEX `number`, or -1 without one.
long index_time(const cue_track& track, int number);

struct cue_cut {
    int track = 0;  // 0 for the audio before the first track
    long start = 0;
};

/// Where each output track starts, ascending; the last ends at the input's end.
/// append: at INDEX 01; prepend: at INDEX 00 where there is one; middle: half way
/// between them. Audio before the first track's INDEX 01 shorter than 4
/// seconds starts that track in every mode; from 4 seconds on, audio before
/// the first track's start becomes a track 0.
std::vector<cue_cut> cue_cut_plan(const cue_sheet& sheet, gap_mode mode);

/// An ISRC as burners take it: five upper-case letters or digits, then seven digits.
bool is_valid_isrc(std::string_view isrc);
/// A catalog number (UPC/EAN): thirteen digits.
bool is_valid_catalog(std::string_view catalog);
