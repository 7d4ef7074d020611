#include "silence/levels.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/digits.h"

namespace {

constexpr double full_scale_value = 32768.0;

}  // namespace

double value_level_db(unsigned value)
{
    return 20.0 * std::log10(static_cast<double>(value) / full_scale_value);
}

long level_value(double db)
{
    // Far below a step of 1 rounds to 0; the caller refuses levels above 0 dB.
    if (db < -400)
        return 0;
    return std::lround(full_scale_value * std::pow(10.0, db / 20.0));
}

std::string level_text(double db)
{
    char text[400];
    // Tenths rounded half away from zero, as the durations round; the
    // program keeps the C locale, so the point is a point.
    if (std::fabs(db) < 1e15) {
        const long tenths = std::lround(db * 10.0);
        const long magnitude = tenths < 0 ? -tenths : tenths;
        std::snprintf(text, sizeof text, "%s%ld.%ld dB", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    } else {
        std::snprintf(text, sizeof text, "%.1f dB", db);
    }
    return text;
}

db_threshold read_db_threshold(const char* text)
{
    db_threshold t;
    std::size_t end = std::strlen(text);
    if (end < 2 || std::tolower(static_cast<unsigned char>(text[end - 2])) != 'd' ||
        std::tolower(static_cast<unsigned char>(text[end - 1])) != 'b')
        return t;
    t.in_db = true;
    end -= 2;
    std::size_t at = 0;
    while (at < end && text[at] == ' ')
        ++at;
    while (end > at && text[end - 1] == ' ')
        --end;
    // Digits with at most one point, after an optional sign: no exponent,
    // no hexadecimal, no inf or nan, which strtod would take.
    std::string number(text + at, end - at);
    std::size_t k = number.empty() || (number[0] != '+' && number[0] != '-') ? 0 : 1;
    const std::size_t first_digit = k;
    bool digits = false;
    bool point = false;
    for (; k < number.size(); ++k) {
        if (is_digit(number[k]))
            digits = true;
        else if (number[k] == '.' && !point)
            point = true;
        else
            return t;
    }
    if (!digits || first_digit == number.size())
        return t;
    // from_chars reads no sign of +, and no locale's decimal point.
    const char* from = number.data() + (number[0] == '+' ? 1 : 0);
    if (std::from_chars(from, number.data() + number.size(), t.db).ec != std::errc())
        return t;
    t.well_formed = true;
    t.value = t.db > 0 ? 0 : level_value(t.db);
    return t;
}
