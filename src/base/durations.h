#pragma once

#include "base/cd.h"

/// Outcome of the checked duration parser.
enum class duration_error {
    none,
    syntax,           // "number/unit syntax: "
    fraction_unit,    // "number/unit syntax (fractions not with b, c): "
};

struct duration_result {
    long bytes = 0;
    duration_error error = duration_error::none;
};

/// The number/unit syntax: an integer (decimal, octal, hex) with an optional
/// unit b, c, C or s, or a fraction with the unit s; or a time in CD form
/// (m:ss, m:ss:ff, m:ss.ff, m:ss.mmm), always decimal. Always whole sectors.
duration_result check_duration(const char* text);

/// check_duration, a failure ending the program.
long parse_duration(const char* text);
/// parse_duration without the time forms, for a value that is a level, not a time.
long parse_level(const char* text);
/// parse_duration, refusing negative values with `refusal` as the error text.
long parse_nonnegative_duration(const char* text, const char* refusal);
/// The refusals of the kinds of duration that must not be negative.
inline constexpr const char* negative_silence = "negative silence number does not make sense";
inline constexpr const char* negative_fade = "negative fade length does not make sense";
inline constexpr const char* negative_track = "negative track length does not make sense";
inline constexpr const char* negative_sound = "negative sound length does not make sense";

/// `insize` bytes (-1: unknown) in sectors, a partial last sector counted; -1 when unknown.
long input_sectors(long insize);
/// input_sectors(insize) + n for n <= 0; refused where the input has no size
/// or n reaches before its start.
long cut_from_end(long n, long insize);
/// The sector a cut number stands for, given as `sectors` (negative: from
/// the input's end): the last one (`last`) of 0 is the input's end, or
/// longest_input when its size is unknown.
long cut_sector(long sectors, bool last, long insize);

/// Minutes, seconds and hundredths of a byte count, "%02lu:%02lu.%02lu".
struct time_text {
    char text[32];
};
time_text format_time(unsigned long bytes);
