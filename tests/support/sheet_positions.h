#pragma once

// Reads a cue sheet of many FILEs, as this program writes them, back to the
// positions of its indexes in the files laid end to end: what a burner makes
// of it. For the tests and the fuzz oracle, apart from the program's reader.

#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace sheet_positions {

struct index_at {
    int number = 0;
    long sector = 0;  // from the start of the first file
    bool operator==(const index_at&) const = default;
};

struct track_at {
    int number = 0;
    std::vector<index_at> indexes;
    bool operator==(const track_at&) const = default;
};

inline void PrintTo(const track_at& t, std::ostream* os)
{
    *os << "{track " << t.number << ":";
    for (const index_at& i : t.indexes)
        *os << " " << i.number << "@" << i.sector;
    *os << "}";
}

struct read_result {
    std::vector<track_at> tracks;
    std::string error;  // empty when the sheet was read
};

/// `file_sectors` gives the length of a named file in sectors.
inline read_result read(const std::string& sheet, const std::function<long(const std::string&)>& file_sectors)
{
    read_result r;
    std::istringstream in(sheet);
    std::string line;
    long base = 0;
    long current = -1;  // the length of the file the lines are in
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "FILE") {
            const std::size_t open = line.find('"');
            const std::size_t close = line.rfind('"');
            if (open == std::string::npos || close <= open) {
                r.error = "FILE without a quoted name: " + line;
                return r;
            }
            if (current >= 0)
                base += current;
            current = file_sectors(line.substr(open + 1, close - open - 1));
        } else if (keyword == "TRACK") {
            track_at t;
            words >> t.number;
            r.tracks.push_back(t);
        } else if (keyword == "INDEX") {
            int number = -1;
            int m = 0;
            int s = 0;
            int f = 0;
            std::string time;
            words >> number >> time;
            if (r.tracks.empty() || current < 0 ||
                std::sscanf(time.c_str(), "%d:%d:%d", &m, &s, &f) != 3) {
                r.error = "INDEX out of place or malformed: " + line;
                return r;
            }
            r.tracks.back().indexes.push_back({number, base + (m * 60L + s) * 75 + f});
        }
    }
    return r;
}

}  // namespace sheet_positions
