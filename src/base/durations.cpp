/*
 * Turns duration texts into byte counts in whole sectors, and cut numbers into sector positions. A
 * text is tried as a CD time first and as number and unit only when it is not one. The checking
 * functions hand errors back as values, and take_duration is where the parse functions turn those
 * into an end of the run. Cut positions are counted in sectors, not bytes, with -1 standing for an
 * input of unknown size.
 */
#include "base/durations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/cd_time.h"
#include "base/error.h"

namespace {

constexpr long long_max = std::numeric_limits<long>::max();

// number * factor, or false when it does not fit.
bool multiply(long number, long factor, long& out)
{
    return !__builtin_mul_overflow(number, factor, &out);
}

duration_result syntax_error()
{
    return {0, duration_error::syntax};
}

// Adds half a sector and truncates: "1.5s" is 112.5 sectors, plus 0.5 makes 113, so 265776 bytes.
duration_result fraction(const char* text)
{
    float seconds = 0;
    char unit[2] = {0, 0};
    const int got = std::sscanf(text, "%f%1s", &seconds, unit);
    if (got == 2 && std::strchr("bcC", unit[0]) != nullptr)
        return {0, duration_error::fraction_unit};
    if (got < 2 || unit[0] != 's')
        return syntax_error();
    const double sectors = static_cast<double>(seconds) * sectors_per_second + 0.5;
    // Beyond this the byte count would not fit; also refuses inf and nan.
    if (!(sectors > -static_cast<double>(long_max / sector_bytes) &&
          sectors < static_cast<double>(long_max / sector_bytes)))
        return syntax_error();
    return {static_cast<long>(sectors) * sector_bytes, duration_error::none};
}

duration_result check_number_unit(const char* text)
{
    long number = 0;
    char unit[2] = {0, 0};
    errno = 0;
    // %li also takes octal and hex, so "010" is 8, and in "0x10b" the b is read as a hex digit,
    // not as a unit.
    const int got = std::sscanf(text, "%li%1s", &number, unit);
    if (got < 1 || errno == ERANGE)
        return syntax_error();
    // A bare number counts sectors: "150" gives 352800 bytes.
    if (got == 1)
        unit[0] = 'C';
    if (std::strchr("bscC.", unit[0]) == nullptr)
        return syntax_error();
    // For "1.5s" the integer scan stops at the point, so the whole text is read again as a
    // fraction.
    if (unit[0] == '.')
        return fraction(text);
    if (unit[0] == 'b') {
        // Keeps the rounding sum below from overflowing; there 1175 b gives 0 and 1176 b gives one
        // sector, 2352.
        if (number > long_max - sector_bytes / 2)
            return syntax_error();
        return {(number + sector_bytes / 2) / sector_bytes * sector_bytes, duration_error::none};
    }
    const long factor = unit[0] == 's' ? bytes_per_second : sector_bytes;
    long bytes = 0;
    if (!multiply(number, factor, bytes))
        return syntax_error();
    return {bytes, duration_error::none};
}

long take_duration(const duration_result& r, const char* text)
{
    switch (r.error) {
    case duration_error::none:
        return r.bytes;
    case duration_error::syntax:
        error_exit(kind_usage, "number/unit syntax: ", text);
    case duration_error::fraction_unit:
        error_exit(kind_usage, "number/unit syntax (fractions not with b, c): ", text);
    }
    error_exit(kind_internal, "switch", nullptr);
}

}  // namespace

duration_result check_duration(const char* text)
{
    // A refused time such as "1:75" is an error at once and never falls back to the number rules;
    // "1:30" is 6750 sectors.
    const cd_time_result t = parse_cd_time(text);
    switch (t.kind) {
    case cd_time_kind::not_time:
        return check_number_unit(text);
    case cd_time_kind::refused:
        return syntax_error();
    case cd_time_kind::time:
        break;
    }
    long bytes = 0;
    if (!multiply(t.sectors, sector_bytes, bytes))
        return syntax_error();
    return {bytes, duration_error::none};
}

long parse_duration(const char* text)
{
    return take_duration(check_duration(text), text);
}

long parse_level(const char* text)
{
    return take_duration(check_number_unit(text), text);
}

long parse_nonnegative_duration(const char* text, const char* refusal)
{
    const long bytes = parse_duration(text);
    if (bytes < 0)
        error_exit(kind_usage, refusal, nullptr);
    return bytes;
}

long input_sectors(long insize)
{
    if (insize == -1)
        return -1;
    // Rounds up, so 2353 bytes count as 2 sectors.
    return (insize + sector_bytes - 1) / sector_bytes;
}

long cut_from_end(long n, long insize)
{
    if (insize == -1)
        error_exit(kind_usage, "cut numbers must not be negative when input can't be sized", nullptr);
    // With 23520 bytes, 10 sectors, n = -3 gives sector 7, while n = -11 gives -1 and is refused.
    const long total = input_sectors(insize) + n;
    if (total < 0) {
        char text[160];
        std::snprintf(text, sizeof text, "cut %li C before start of input with length %li b = %li C", n, insize,
                      input_sectors(insize));
        error_exit(kind_usage, text, nullptr);
    }
    return total;
}

long cut_sector(long sectors, bool last, long insize)
{
    // Zero means the input's end only for the last cut; elsewhere it is the first sector.
    if (sectors == 0 && last)
        return insize != -1 ? cut_from_end(0, insize) : longest_input;
    if (sectors >= 0)
        return sectors;
    return cut_from_end(sectors, insize);
}

time_text format_time(unsigned long bytes)
{
    time_text t{};
    const unsigned long seconds = bytes / bytes_per_second;
    // Each part is truncated, never rounded up: 10769220 bytes give "01:01.05", and 1763 bytes
    // give "00:00.00".
    std::snprintf(t.text, sizeof t.text, "%02lu:%02lu.%02lu", seconds / 60, seconds % 60,
                  bytes % bytes_per_second / bytes_per_hundredth);
    return t;
}
