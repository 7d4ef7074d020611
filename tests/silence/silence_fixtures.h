#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Sectors for the silence tests, as sample values (interleaved left, right).
namespace silence_fixtures {

constexpr int frames_per_sector = 588;

inline std::vector<int> constant_sector(int left, int right)
{
    std::vector<int> v;
    for (int i = 0; i < frames_per_sector; ++i) {
        v.push_back(left);
        v.push_back(right);
    }
    return v;
}

/// Mean 0 and a mean absolute deviation of 1000: sound at any threshold up to 1000.
inline std::vector<int> sound_sector()
{
    return constant_sector(1000, -1000);
}

/// One sector per character: '1' sound, anything else all-zero silence.
inline std::vector<int> from_pattern(const std::string& pattern)
{
    std::vector<int> v;
    for (char c : pattern) {
        const std::vector<int> s = c == '1' ? sound_sector() : constant_sector(0, 0);
        v.insert(v.end(), s.begin(), s.end());
    }
    return v;
}

/// The report's three-line block for sectors [start, end), written out here
/// independently of the program: bytes, sectors, whole seconds, mm:ss.hh.
inline std::string interval_row(unsigned long start, unsigned long end, bool sound)
{
    const auto line = [](const char* label, unsigned long sectors) {
        const unsigned long bytes = sectors * 2352;
        const unsigned long seconds = bytes / 176400;
        char time[64];
        std::snprintf(time, sizeof time, "%02lu:%02lu.%02lu", seconds / 60, seconds % 60,
                      bytes % 176400 / 1764);
        char text[200];
        std::snprintf(text, sizeof text, "%s %9lu b, %6lu C, %4lu s, %s min\n", label, bytes, sectors,
                      sectors / 75, time);
        return std::string(text);
    };
    return line(sound ? " AUDIO" : " silnc", start) + line("  DIFF", end - start) +
           line("   -->", end) + "\n";
}

/// The information table of 17 sectors read from standard input with delay 3:
/// sound 2-5 and 13-14, silence elsewhere.
inline const char* const worked_table =
    "(stdin):\n"
    " AUDIO         0 b,      0 C,    0 s, 00:00.00 min\n"
    "  DIFF     21168 b,      9 C,    0 s, 00:00.12 min\n"
    "   -->     21168 b,      9 C,    0 s, 00:00.12 min\n"
    "\n"
    " silnc     21168 b,      9 C,    0 s, 00:00.12 min\n"
    "  DIFF      2352 b,      1 C,    0 s, 00:00.01 min\n"
    "   -->     23520 b,     10 C,    0 s, 00:00.13 min\n"
    "\n"
    " AUDIO     23520 b,     10 C,    0 s, 00:00.13 min\n"
    "  DIFF     16464 b,      7 C,    0 s, 00:00.09 min\n"
    "   -->     39984 b,     17 C,    0 s, 00:00.22 min\n"
    "\n";

}  // namespace silence_fixtures
