#pragma once

// Times as people who make CDs write them: minutes, seconds and frames, a
// frame being one sector.

#include <string>

enum class cd_time_kind {
    not_time,  // no colon right after the number: the older number rules apply
    time,
    refused,   // a time form that is malformed or too large
};

struct cd_time_result {
    cd_time_kind kind = cd_time_kind::not_time;
    long sectors = 0;  // signed; only for cd_time_kind::time
};

/// Reads "[-+]M:SS", "M:SS:FF", "M:SS.FF" (FF frames) or "M:SS.mmm" (milliseconds,
/// rounded to the nearest sector, a half away from zero). Minutes have any number
/// of decimal digits; blanks may lead and trail.
cd_time_result parse_cd_time(const char* text);

/// "MM:SS:FF", minutes at least two digits; a negative count gets a leading '-'.
std::string format_msf(long sectors);
