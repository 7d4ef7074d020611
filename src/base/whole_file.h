#pragma once

// A small file written in one go: a cue sheet, a TOC, a plot.

#include <string_view>

/// Writes `data` as the whole of the file `path`, refusing a file that exists
/// when `exclusive`. A failure ends the run with kind 3, "opening file PATH"
/// or "writing PATH" and the system's text.
void write_whole_file(const char* path, std::string_view data, bool exclusive);
