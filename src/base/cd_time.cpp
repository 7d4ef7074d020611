#include "base/cd_time.h"

#include <cstdio>
#include <limits>

#include "base/cd.h"
#include "base/digits.h"

namespace {

static_assert(std::numeric_limits<long>::digits >= 63, "sector counts need 64 bits");

// The blanks of the C locale, spelled out so that no locale is consulted.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr cd_time_result refused{cd_time_kind::refused, 0};

}  // namespace

cd_time_result parse_cd_time(const char* text)
{
    const char* p = text;
    while (is_blank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    const char* digits = p;
    while (is_digit(*p))
        ++p;
    if (*p != ':')
        return {};
    // From here on it is a time or a refusal, never the older rules.
    if (p == digits)
        return refused;
    long minutes = 0;
    for (const char* d = digits; d < p; ++d)
        if (__builtin_mul_overflow(minutes, 10L, &minutes) ||
            __builtin_add_overflow(minutes, static_cast<long>(*d - '0'), &minutes))
            return refused;
    ++p;

    int seconds = 0;
    if (read_digits(p, 2, seconds) == 0 || seconds >= 60)
        return refused;
    long sub = 0;  // sectors below a second (a whole second when milliseconds round up)
    if (*p == ':' || *p == '.') {
        const char separator = *p++;
        int value = 0;
        const int n = read_digits(p, separator == '.' ? 3 : 2, value);
        if (n == 0 || is_digit(*p))
            return refused;
        if (n == 3) {
            // Half a sector is 20/3 ms: round on exact integers.
            sub = (value * 2L * sectors_per_second + 1000) / 2000;
        } else {
            if (value >= sectors_per_second)
                return refused;
            sub = value;
        }
    }
    while (is_blank(*p))
        ++p;
    if (*p != '\0')
        return refused;

    long sectors = 0;
    if (__builtin_mul_overflow(minutes, 60 * sectors_per_second, &sectors) ||
        __builtin_add_overflow(sectors, seconds * sectors_per_second + sub, &sectors))
        return refused;
    return {cd_time_kind::time, negative ? -sectors : sectors};
}

std::string format_msf(long sectors)
{
    // The magnitude as unsigned, so that the most negative count has one.
    unsigned long s = sectors < 0 ? 0UL - static_cast<unsigned long>(sectors)
                                  : static_cast<unsigned long>(sectors);
    const unsigned long per_minute = 60 * sectors_per_second;
    char text[40];
    std::snprintf(text, sizeof text, "%s%02lu:%02lu:%02lu", sectors < 0 ? "-" : "", s / per_minute,
                  s % per_minute / sectors_per_second, s % sectors_per_second);
    return text;
}
