#pragma once

// A small file read or written in one go: a cue sheet, a TOC, a plot, a rip log.

#include <cstddef>
#include <string>
#include <string_view>

/// Writes `data` as the whole of the file `path`, refusing a file that exists
/// when `exclusive`. A failure ends the run with kind 3, "opening file PATH"
/// or "writing PATH" and the system's text.
void write_whole_file(const char* path, std::string_view data, bool exclusive);

/// The whole of the file `path`, at most `limit` bytes. A failure ends the
/// run with kind 3, "reading WHAT PATH" and the system's text; a longer file
/// with kind 2, "WHAT too large (more than LIMIT bytes): PATH".
std::string read_whole_file(const char* path, std::size_t limit, const char* what);
