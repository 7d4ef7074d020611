#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/records.h"

/// Appends the three-line block of the interval [start, end).
void append_interval_row(std::string& text, std::uint64_t start, std::uint64_t end, bool is_sound);

/// Turns the detector's text (`detector_text`, `length` bytes) into report
/// text in `report.text`. `title` is the input's name or "(stdin)";
/// `sectors_read` the whole sectors read so far.
void silence_info_step(silence_report& report, const char* detector_text, std::size_t length,
                       int at_eof, const char* title, int verbose, std::uint64_t sectors_read);
