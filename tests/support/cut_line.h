/*
 * Turns a program's one-line list of cut points into numbers while checking its exact form. The
 * expectations are non-fatal, so the numbers are returned even after a mismatch.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// "0C 12C 40C\n" as numbers; a line of any other shape fails the test.
inline std::vector<std::uint64_t> cut_numbers(const std::string& out)
{
    std::vector<std::uint64_t> cuts;
    EXPECT_TRUE(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1)
        << "one line: " << out;
    std::istringstream in(out);
    std::string word;
    while (in >> word) {
        EXPECT_TRUE(word.size() >= 2 && word.back() == 'C' &&
                    word.find_first_not_of("0123456789") == word.size() - 1)
            << word;
        cuts.push_back(std::strtoull(word.c_str(), nullptr, 10));
    }
    // Writing the line again from the parsed numbers catches what the word check lets through:
    // "007C" comes back as "7C", and a double space as a single one.
    std::string joined;
    for (const std::uint64_t c : cuts) {
        if (!joined.empty())
            joined += ' ';
        joined += std::to_string(c);
        joined += 'C';
    }
    EXPECT_EQ(out, joined + '\n') << "single spaces";
    return cuts;
}

