#pragma once

// Decimal digits as people write them in times, track numbers and names.

#include <string>
#include <string_view>

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

/// `n` in decimal, two digits at least: "05", "42", "100", "-5".
inline std::string two_digits(long n)
{
    std::string s = std::to_string(n);
    if (s.size() < 2)
        s.insert(s.begin(), '0');
    return s;
}

/// Reads at most `most` digits at `p` into `value`, moving `p` past them;
/// returns how many it read.
int read_digits(const char*& p, int most, int& value);

/// `s`, all digits, as a number of at most `most`; -1 when it is not one.
int small_number(std::string_view s, int most);
