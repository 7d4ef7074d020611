#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

/// Byte strings compared without dumping them: a failure names the sizes and
/// the first offset that differs, which is what audio comparisons need.
inline ::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const std::size_t n = std::min(actual.size(), expected.size());
    std::size_t at = 0;
    while (at < n && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "got " << actual.size() << " bytes, expected "
                                         << expected.size() << "; first difference at byte " << at;
}
