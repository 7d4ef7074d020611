/*
 * Turns decimal digits into ints, either from a moving position or from a whole string.
 */
#include "base/digits.h"

int read_digits(const char*& p, int most, int& value)
{
    int n = 0;
    value = 0;
    while (n < most && is_digit(*p)) {
        value = value * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return n;
}

int small_number(std::string_view s, int most)
{
    if (s.empty())
        return -1;
    long v = 0;
    for (const char c : s) {
        if (!is_digit(c))
            return -1;
        v = v * 10 + (c - '0');
        // Testing after each digit stops a long string before v can overflow; with most 99, "100"
        // gives -1 and "007" gives 7.
        if (v > most)
            return -1;
    }
    return static_cast<int>(v);
}
