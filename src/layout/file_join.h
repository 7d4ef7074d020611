#pragma once

// Files laid end to end as one stream: where each one starts in whole
// sectors, and a cue sheet of many files made a sheet of that stream.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "layout/cue_sheet.h"

/// How a place in bytes that is no whole sector becomes one: the nearest
/// sector, half a sector up, or the sector it lies in.
enum class sector_rounding { nearest, down };

long sector_at(long bytes, sector_rounding rounding);

/// A file that starts off a sector boundary: `bytes_into` its sector, and the
/// sector the sheet starts it at.
struct moved_start {
    std::size_t file = 0;
    long bytes_into = 0;
    long sector = 0;
};

struct file_join_result {
    std::vector<moved_start> moved;
    std::optional<cue_error> error;
};

/// Lays the sheet's files end to end, `file_bytes` of CD audio each (-1:
/// unknown, allowed for the last file alone), and makes every index count from
/// the start of the first: its file's start, rounded, and its time in the
/// file. Refuses an index at or past the end of its file and indexes that the
/// rounding puts on one sector, at their lines.
file_join_result join_sheet_files(cue_sheet& sheet, const std::vector<long>& file_bytes, sector_rounding rounding);

/// To a sheet of inputs joined: the file `name`, one track of its own
/// (numbered on from 1) with INDEX 01 at its start, `title` and `performer`.
void add_input_track(cue_sheet& sheet, const std::string& name, std::string title, std::string performer);
