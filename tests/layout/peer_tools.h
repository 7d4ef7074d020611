#pragma once

// Running the peer tools in a scratch folder and reading what they print:
// cuebreakpoints' break points and cdrdao show-toc's tracks.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cue_fixtures.h"
#include "support/cli_run.h"

namespace peer {

using cue_fixtures::msf;

/// Runs `command` in `dir`; its standard output goes to `out`, its standard error to `err`.
inline int tool(const scratch_dir& dir, const std::string& command, std::string* out, std::string* err = nullptr)
{
    const std::string err_file = dir.file("tool.err");
    const int status = run_shell("cd '" + dir.path() + "' && { " + command + "; } 2>'" + err_file + "'", out);
    if (err != nullptr)
        *err = read_file(err_file);
    return status;
}

/// cuebreakpoints' m:ss.ff (ff in frames) as sectors, one a line.
inline std::vector<long> breakpoints(const std::string& text)
{
    std::vector<long> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        long m = 0;
        long s = 0;
        long f = 0;
        char tail = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%ld:%2ld.%2ld%c", &m, &s, &f, &tail), 3) << line;
        out.push_back(msf(m, s, f));
    }
    return out;
}

/// What cdrdao show-toc says of one track, in sectors from the disc's start.
struct shown_track {
    long pregap = 0;
    long start = -1;
    long end = -1;
    std::vector<long> indexes;  // INDEX 2 on
    bool operator==(const shown_track&) const = default;
};

inline void PrintTo(const shown_track& t, std::ostream* os)
{
    *os << "{pregap " << t.pregap << ", start " << t.start << ", end " << t.end << ", indexes";
    for (const long i : t.indexes)
        *os << " " << i;
    *os << "}";
}

inline std::vector<shown_track> show_toc(const std::string& text)
{
    std::vector<shown_track> tracks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        int number = 0;
        char time[16];
        long sectors = 0;
        if (std::sscanf(line.c_str(), "TRACK %d Mode AUDIO:", &number) == 1) {
            tracks.emplace_back();
        } else if (!tracks.empty() && std::sscanf(line.c_str(), " PREGAP %15[0-9:](%ld)", time, &sectors) == 2) {
            tracks.back().pregap = sectors;
        } else if (!tracks.empty() && std::sscanf(line.c_str(), " START %15[0-9:](%ld)", time, &sectors) == 2) {
            tracks.back().start = sectors;
        } else if (!tracks.empty() && std::sscanf(line.c_str(), " END %15[0-9:](%ld)", time, &sectors) == 2) {
            tracks.back().end = sectors;
        } else if (int index = 0; !tracks.empty() && std::sscanf(line.c_str(), " INDEX %d %15[0-9:](%ld)", &index,
                                                                  time, &sectors) == 3) {
            tracks.back().indexes.push_back(sectors);
        }
    }
    return tracks;
}

}  // namespace peer
