#pragma once

#include <optional>

inline constexpr long sector_bytes = 2352;
inline constexpr long sectors_per_second = 75;
inline constexpr long bytes_per_second = 176400;
/// End of an input whose size is unknown: the most whole sectors below 2^32 bytes.
inline constexpr long longest_input = 1826091;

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
/// unit b, c, C or s, or a fraction with the unit s. Always whole sectors.
duration_result check_duration(const char* text);

/// check_duration, a failure ending the program.
long parse_duration(const char* text);
/// parse_duration, refusing negative values.
long parse_silence_duration(const char* text);
/// parse_duration, refusing negative values (for fades).
long parse_fade_duration(const char* text);

/// insize in sectors, a partial last sector counted; -1 when insize is -1.
long input_sectors();
/// input_sectors() + n for n <= 0.
long cut_from_end(long n);
/// The sector of cut-number argument i.
long cut_number(int i);

/// Minutes, seconds and hundredths of a byte count, "%02lu:%02lu.%02lu".
struct time_text {
    char text[32];
};
time_text format_time(unsigned long bytes);
