#pragma once

// The texts of the silence modes, made from what the detector found: the cut
// numbers of --silencecuts and the table of --silenceinfo.

#include <cstdint>
#include <string>

#include "silence/detector.h"

/// Run-long state of the information report.
struct silence_report {
    int title_done = 0;
    std::uint64_t reported_end = 0;
    std::string text;  // the report text of the current chunk
};

/// The text --silencecuts writes for one chunk: its value ("S%hu ") under
/// verbose, then the line "%ldC %ldC\n" of the interval it closed.
void append_cut_text(std::string& text, const silence_step& step, bool verbose);

/// Appends the three-line block of the interval [start, end).
void append_interval_row(std::string& text, std::uint64_t start, std::uint64_t end, bool is_sound);

/// The report text of one chunk, in `report.text`: the heading before the
/// first text, "Silence = N" for a value shown under verbose, and the rows of
/// the interval the chunk closed with the silence before it. `title` is the
/// input's name or "(stdin)"; `sectors_read` the whole sectors read so far.
void silence_info_step(silence_report& report, const silence_step& step, bool at_eof, const char* title,
                       bool verbose, std::uint64_t sectors_read);
