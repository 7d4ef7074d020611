#pragma once

// Expected-text helpers shared by the command-line tests.

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <string>
#include <vector>

#include "support/same_bytes.h"
#include "support/settings_report.h"

inline const std::string usage_hint = "Use -h or -u or --usage for usage, or --help for more help\n";

/// The two lines of a command-line or settings error.
inline std::string kind2_lines(const std::string& text)
{
    return "tracksaw: error: " + text + "\n" + usage_hint;
}

inline const char* host_order_name()
{
    return std::endian::native == std::endian::little ? "little" : "big";
}

/// The settings report inside `text`: from "Host is:" through the lone "-"
/// line that ends it; empty when there is none.
inline std::string report_block(const std::string& text)
{
    const std::size_t start = text.find("Host is:            ");
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("\n-\n", start);
    if (end == std::string::npos)
        return {};
    return text.substr(start, end + 3 - start);
}

/// The report line whose 20-character label matches that of `expected`.
inline std::string report_line(const std::string& block, const std::string& expected)
{
    const std::string label = expected.substr(0, 20);
    std::size_t at = 0;
    while (at < block.size()) {
        std::size_t eol = block.find('\n', at);
        if (eol == std::string::npos)
            eol = block.size();
        const std::string line = block.substr(at, eol - at);
        if (line.compare(0, label.size(), label) == 0)
            return line;
        at = eol + 1;
    }
    return "(no line " + label + ")";
}

/// An argument vector shown in a test trace: [a][b][c].
inline std::string joined(const std::vector<std::string>& args)
{
    std::string s;
    for (const std::string& a : args)
        s += "[" + a + "]";
    return s;
}
