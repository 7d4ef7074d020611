#pragma once

// Expected progress and statistics lines of a conversion run, written out
// independently of the program, and helpers to compare them with its output.

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/settings_report.h"

/// Stands for an elapsed-time value after mask_times.
inline const std::string elapsed = "<elapsed>";

/// The statistics of one closed track (cdr shows sectors and time too).
inline std::string track_stats(long bytes, const std::string& name, bool cdr)
{
    std::string line = "Wrote bytes:       " + std::to_string(bytes);
    if (cdr)
        line += " (" + std::to_string(bytes / 2352) + " C, " +
                expected_time(static_cast<std::uint64_t>(bytes)) + " min)";
    return line + " -> " + name + "\nExecution time:    " + elapsed + "\n-\n";
}

inline std::string totals(long bytes, bool cdr)
{
    std::string line = "Wrote bytes total: " + std::to_string(bytes);
    if (cdr)
        line += " (" + std::to_string(bytes / 2352) + " C, " +
                expected_time(static_cast<std::uint64_t>(bytes)) + " min)";
    return line + "\nExec time total:   " + elapsed + "\n";
}

inline std::string opening_w(const std::string& name)
{
    return "Opening file(w):   " + name + "\n";
}

inline std::string opening_r(const std::string& name)
{
    return "Opening file(r):   " + name + "\n-\n";
}

/// Replaces the value of every well-formed elapsed-time line ("HH:MM:SS h  (N s)"
/// with N matching the hours, minutes and seconds) by `elapsed`. Lines that
/// are not well formed stay as they are, so a comparison shows them.
inline std::string mask_times(const std::string& text)
{
    static const std::regex line_re(
        R"(^(Execution time:    |Exec time total:   )(\d{2,}):(\d{2}):(\d{2}) h  \((\d+) s\)$)");
    std::istringstream in(text);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, line_re)) {
            const long h = std::stol(m[2]);
            const long mi = std::stol(m[3]);
            const long s = std::stol(m[4]);
            const long total = std::stol(m[5]);
            if (mi < 60 && s < 60 && h * 3600 + mi * 60 + s == total)
                line = m[1].str() + elapsed;
        }
        out += line;
        if (!in.eof())
            out += "\n";
    }
    return out;
}

/// What the run printed after the settings report (which ends with the
/// line "Output filename: ..." and a lone "-"), elapsed times masked. The
/// whole text when there is no report.
inline std::string run_messages(const std::string& text)
{
    const std::size_t label = text.find("Output filename:    ");
    std::size_t start = 0;
    if (label != std::string::npos) {
        const std::size_t end = text.find("\n-\n", label);
        if (end != std::string::npos)
            start = end + 3;
    }
    return mask_times(text.substr(start));
}

/// The settings report line beginning with `label` (without its newline),
/// or a text saying it is missing.
inline std::string report_value(const std::string& text, const std::string& label)
{
    std::size_t from = text.rfind(label, 0) == 0 ? 0 : text.find("\n" + label);
    if (from == std::string::npos)
        return "(no line " + label + ")";
    if (from != 0)
        ++from;
    from += label.size();
    const std::size_t eol = text.find('\n', from);
    return text.substr(from, eol == std::string::npos ? std::string::npos : eol - from);
}

/// The value of the "Input data size:" line for a sized input of `bytes`.
inline std::string sized_input(long bytes)
{
    return std::to_string(bytes) + " b = " + std::to_string(bytes / 2352) + " C = " +
           std::to_string(bytes / 176400) + " s = " + expected_time(static_cast<std::uint64_t>(bytes)) +
           " min";
}

inline const std::string unsized_input = "not sizeable/seekable (reading pipe?)";

/// Arguments joined: {"-w", "x"} + {"--cut", "1", "2"}.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// n zero bytes: silence, padding.
inline std::string zeros(long n)
{
    return std::string(static_cast<std::size_t>(n), '\0');
}

/// A silence value's level as the messages show it: 20 log10(v / 32768)
/// in tenths of a dB, a half rounded away from zero, "-48.0 dB".
inline std::string expected_level(unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", std::round(200.0 * std::log10(value / 32768.0)) / 10.0);
    return text;
}

/// The threshold of the line "Silence threshold: auto -> N (L dB)", whose
/// level must be N's; 0 when there is no such line.
inline unsigned announced_threshold(const std::string& messages)
{
    static const std::regex line_re(R"((^|\n)Silence threshold: auto -> (\d+) \(([^)\n]*)\)\n)");
    std::smatch m;
    if (!std::regex_search(messages, m, line_re))
        return 0;
    const auto value = static_cast<unsigned>(std::stoul(m[2]));
    return value > 0 && m[3] == expected_level(value) ? value : 0;
}
