#pragma once

// Expected-text helpers shared by the command-line tests.

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <string>
#include <vector>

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

/// The whole report of a run with the given values in its variable lines.
struct report_fields {
    std::string in_order = "little";
    std::string out_order = "big";
    std::string formats = "wav -> cdr";
    std::string scale = "100%, * 1.000000";
    std::string silences = "no  ";
    std::string input_size = "not sizeable/seekable (reading pipe?)";
    std::string cuts = "0";
    std::string first = "00:00.00 min = 0 C";
    std::string last = "00:00.00 min = 0 C";
    std::string infile = "(stdin)";
    std::string outfile = "(stdout)";
};

inline std::string full_report(const report_fields& f)
{
    return std::string("Host is:            ") + host_order_name() + "\n" +
           "Byte order in, out: " + f.in_order + " -> " + f.out_order + "\n" +
           "Format in, out:     " + f.formats + "\n" +
           "Scale:              " + f.scale + "\n" +
           "Swap channels:      no\n"
           "Do ->mono->stereo:  no\n"
           "Find silences:      " + f.silences + "\n" +
           "Add silence:        0 C = 00:00.00 min, 0 C = 00:00.00 min\n"
           "Fade-in / -out:     0 C = 00:00.00 min, 0 C = 00:00.00 min\n"
           "Input data size:    " + f.input_size + "\n" +
           "Number of cuts:     " + f.cuts + "\n" +
           "Skipping before:    " + f.first + "  (excl) (first cut)\n" +
           "Skipping after:     " + f.last + "  (incl) (last cut)\n" +
           "Input filename:     " + f.infile + "\n" +
           "Output filename:    " + f.outfile + "\n" +
           "-\n";
}

/// Byte-for-byte equality of audio, reported by size and first difference
/// rather than by dumping the bytes.
inline testing::AssertionResult same_bytes(const std::string& got, const std::string& expected)
{
    if (got == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return testing::AssertionFailure() << "got " << got.size() << " bytes, expected " << expected.size()
                                       << ", first difference at byte " << at;
}

/// An argument vector shown in a test trace: [a][b][c].
inline std::string joined(const std::vector<std::string>& args)
{
    std::string s;
    for (const std::string& a : args)
        s += "[" + a + "]";
    return s;
}
