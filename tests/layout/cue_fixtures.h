/*
 * Builds a table of valid cue sheets, each paired with the INDEX 00 and INDEX 01 times its tracks
 * should have. The texts are mostly joined from single lines, which lets one row use CRLF ends,
 * and the times are counted in sectors from minutes, seconds and frames. Tests pick some rows by
 * their position in the table and expect fixed line numbers in them, so new rows belong at the end
 * and existing lines should keep their places.
 */
#pragma once

// Cue sheets as rippers write them, with the index times each one holds, for
// the reader's tests, the peer test and the seed corpus of the fuzz target.

#include <string>
#include <vector>

namespace cue_fixtures {

inline constexpr long fps = 75;  // frames (sectors) a second

/// MM:SS:FF in sectors, worked out here rather than by the code under test.
constexpr long msf(long m, long s, long f)
{
    // 3:12:40 is (3 * 60 + 12) * 75 + 40 = 14440. Nothing checks the ranges, so a mistyped time
    // gives a wrong expectation and no error.
    return (m * 60 + s) * fps + f;
}

struct expected_track {
    // The number written in the sheet, not the position: one row holds tracks 5 and 7.
    int number;
    // -1 rather than 0 marks a missing index, because 0 is a real time, the start of the image.
    long index0;  // -1: none
    long index1;
};

struct sheet_row {
    const char* name;
    std::string text;
    std::vector<expected_track> tracks;
    // True by default, so a row names it only when the peer has to leave the sheet out.
    bool peer_reads = true;  // cuebreakpoints reads it (no BOM, upper-case keywords)
};

inline std::string lines(const std::vector<std::string>& l, const char* end = "\n")
{
    // The end follows every line, the last one too; a sheet without a final line end has to be
    // written as a plain string.
    std::string s;
    for (const std::string& line : l)
        s += line + end;
    return s;
}

inline std::vector<sheet_row> good_sheets()
{
    return {
        {"eac_pregaps_crlf",
         lines({"REM GENRE Rock", "REM DATE 1999", "REM DISCID 5B0C1A07",
                "REM COMMENT \"ExactAudioCopy v1.6\"", "CATALOG 0724384260927",
                "PERFORMER \"The Band\"", "TITLE \"The Album\"", "FILE \"The Band - The Album.wav\" WAVE",
                "  TRACK 01 AUDIO", "    TITLE \"Opening\"", "    PERFORMER \"The Band\"",
                "    ISRC GBAYE9900001", "    INDEX 01 00:00:00", "  TRACK 02 AUDIO",
                "    TITLE \"Second\"", "    FLAGS DCP PRE", "    INDEX 00 03:12:40", "    INDEX 01 03:14:00",
                "  TRACK 03 AUDIO", "    TITLE \"Third\"", "    INDEX 00 07:01:74", "    INDEX 01 07:03:02",
                "    INDEX 02 07:40:00", "  TRACK 04 AUDIO", "    TITLE \"Last\"", "    INDEX 01 10:00:00"},
               "\r\n"),
         {{1, -1, 0}, {2, msf(3, 12, 40), msf(3, 14, 0)}, {3, msf(7, 1, 74), msf(7, 3, 2)}, {4, -1, msf(10, 0, 0)}}},
        {"hidden_track",
         lines({"FILE \"image.wav\" WAVE", "  TRACK 01 AUDIO", "    INDEX 00 00:00:00", "    INDEX 01 00:32:10",
                "  TRACK 02 AUDIO", "    INDEX 00 04:00:00", "    INDEX 01 04:02:00", "  TRACK 03 AUDIO",
                "    INDEX 01 08:00:00"}),
         {{1, 0, msf(0, 32, 10)}, {2, msf(4, 0, 0), msf(4, 2, 0)}, {3, -1, msf(8, 0, 0)}}},
        {"first_track_late_no_index_00",
         lines({"FILE \"image.bin\" BINARY", "TRACK 01 AUDIO", "INDEX 01 00:02:00", "TRACK 02 AUDIO",
                "PREGAP 00:02:00", "INDEX 01 01:00:00", "POSTGAP 00:01:00"}),
         {{1, -1, msf(0, 2, 0)}, {2, -1, msf(1, 0, 0)}}},
        {"bom_lower_case_bare_names",
         "\xEF\xBB\xBF" + lines({"rem written by hand", "file image.raw motorola", "track 1 audio",
                                 "title Bare Words Title", "index 1 0:00:00", "track 2 audio", "flags pre 4ch", "index 0 1:00:00",
                                 "index 1 1:01:00", "index 2 1:30:00"}),
         {{1, -1, 0}, {2, msf(1, 0, 0), msf(1, 1, 0)}},
         false},
        {"bare_name_with_blanks_no_final_line_end",
         "FILE My Disc Image.wav WAVE\n  TRACK 05 AUDIO\n    INDEX 01 00:00:00\n  TRACK 07 AUDIO\n"
         "    INDEX 00 100:00:00\n    INDEX 01 100:02:50",
         {{5, -1, 0}, {7, msf(100, 0, 0), msf(100, 2, 50)}},
         false},
        {"windows_1252_titles",
         lines({"PERFORMER \"Bj\xF6rk\"", "TITLE \"Caf\xE9 \x93Noir\x94\"", "FILE \"caf\xE9.wav\" WAVE",
                "TRACK 01 AUDIO", "TITLE \"\x80 5 \x96 Ende\"", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                "TITLE \"\xC3\xA9t\xC3\xA9 (UTF-8)\"", "INDEX 01 00:10:00"}),
         {{1, -1, 0}, {2, -1, msf(0, 10, 0)}}},
    };
}

}  // namespace cue_fixtures
