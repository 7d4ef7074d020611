/*
 * Checks cue sheets that name several files, in two stages. Parsing gives an index as a sector
 * count within the FILE it stands under. join_sheet_files then takes the parsed sheet with the
 * size of its files in bytes, in FILE order, and rewrites the index times in place so that they
 * count from the start of the first file. The tests compare those times, the file starts that had
 * to be rounded to a sector, and the line and text of a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/cue_sheet.h"
#include "layout/file_join.h"

namespace {

// Bytes in one CD audio sector: 588 stereo frames of two 16-bit samples, 588 * 4 = 2352.
constexpr long sector = 2352;

// Each index where the sheet of many files puts it: the file it stands under
// and its time there, as read.
TEST(FileJoin, EachIndexIsReadInItsOwnFile)
{
    const cue_parse_result r = parse_cue_sheet(
        "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:03:00\n"
        "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n    INDEX 02 00:01:00\nFILE \"03.wav\" BINARY\n"
        "  TRACK 03 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:40\n");
    ASSERT_TRUE(r.ok) << r.error.text;
    ASSERT_EQ(r.sheet.files.size(), 3u);
    EXPECT_EQ(r.sheet.files[2].name, "03.wav");
    EXPECT_EQ(r.sheet.files[2].type, cue_file_type::binary);
    struct place {
        std::size_t file;
        long sectors;
    };
    // Times are in sectors, 75 to the second, so 00:03:00 is 225. Track 2 spans two files: its
    // INDEX 00 lies in file 0 and its later indexes in file 1, where the count starts again at 0.
    const std::vector<std::vector<place>> want = {{{0, 0}}, {{0, 225}, {1, 0}, {1, 75}}, {{2, 0}, {2, 40}}};
    ASSERT_EQ(r.sheet.tracks.size(), want.size());
    for (std::size_t t = 0; t < want.size(); ++t) {
        ASSERT_EQ(r.sheet.tracks[t].indexes.size(), want[t].size()) << t;
        for (std::size_t i = 0; i < want[t].size(); ++i) {
            EXPECT_EQ(r.sheet.tracks[t].indexes[i].file, want[t][i].file) << t << " " << i;
            EXPECT_EQ(r.sheet.tracks[t].indexes[i].sectors, want[t][i].sectors) << t << " " << i;
        }
    }
}

struct join_row {
    const char* name;
    std::vector<long> bytes;  // of each of the three files
    sector_rounding rounding;
    std::vector<long> places;          // every index, in order, once joined
    // Empty when the files before end on whole sectors, since then no start needs rounding.
    std::vector<std::vector<long>> moved;  // file, bytes into its sector, sector
};

TEST(FileJoin, IndexesCountFromTheFirstFileOnceTheFilesAreLaidEndToEnd)
{
    const char* text =
        "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:00:08\nFILE b.wav WAVE\n"
        "INDEX 01 00:00:00\nINDEX 02 00:00:03\nFILE c.wav WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:01\n";
    // In the second row b.wav starts 1176 bytes into sector 9, exactly half, so it goes up to
    // sector 10 and its INDEX 02 to 13. The start of c.wav comes from the exact byte sum, not from
    // b.wav's rounded start: 14.5 sectors, up to 15, and its index at 1 lands on 16. One byte less
    // and both starts go down, to 9 and 14.
    const std::vector<join_row> rows = {
        {"whole sectors", {10 * sector, 5 * sector, 2 * sector}, sector_rounding::nearest, {0, 8, 10, 13, 16}, {}},
        {"half a sector up", {10 * sector - 1176, 5 * sector, 2 * sector}, sector_rounding::nearest,
         {0, 8, 10, 13, 16}, {{1, 1176, 10}, {2, 1176, 15}}},
        {"less down", {10 * sector - 1177, 5 * sector, 2 * sector}, sector_rounding::nearest, {0, 8, 9, 12, 15},
         {{1, 1175, 9}, {2, 1175, 14}}},
        {"down, as --fix cuts", {10 * sector - 1, 5 * sector, 2 * sector}, sector_rounding::down, {0, 8, 9, 12, 15},
         {{1, 2351, 9}, {2, 2351, 14}}},
        {"the last file of unknown size", {9 * sector, 5 * sector, -1}, sector_rounding::nearest, {0, 8, 9, 12, 15},
         {}},
    };
    for (const join_row& row : rows) {
        SCOPED_TRACE(row.name);
        // Parsed again for each row because the join overwrites the times in the sheet.
        cue_parse_result r = parse_cue_sheet(text);
        ASSERT_TRUE(r.ok);
        const file_join_result j = join_sheet_files(r.sheet, row.bytes, row.rounding);
        ASSERT_FALSE(j.error.has_value()) << j.error->text;
        std::vector<long> places;
        for (const cue_track& t : r.sheet.tracks)
            for (const cue_index& i : t.indexes)
                places.push_back(i.sectors);
        EXPECT_EQ(places, row.places);
        std::vector<std::vector<long>> moved;
        for (const moved_start& m : j.moved)
            moved.push_back({static_cast<long>(m.file), m.bytes_into, m.sector});
        EXPECT_EQ(moved, row.moved);
    }
}

struct refusal_row {
    const char* name;
    std::string sheet;
    std::vector<long> bytes;
    int line;
    std::string text;
};

TEST(FileJoin, AnIndexOutsideItsFileOrOnTheOneBeforeIsRefusedOnItsLine)
{
    const std::string two = "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.wav WAVE\nTRACK 02 AUDIO\n";
    // A last part of a sector counts towards a file's end but not always towards the next file's
    // start. With 3 sectors and 1000 bytes, an index at sector 3 is still inside a.wav, yet
    // b.wav's start rounds down to 3 as well, so the two indexes collide. With 3 sectors and 4
    // bytes the end is given as 00:00:04.
    const std::vector<refusal_row> rows = {
        {"past the end of its file", two + "INDEX 01 00:00:05\n", {3 * sector, 5 * sector}, 6,
         "index 01 at 00:00:05 not before the end of FILE b.wav (00:00:05)"},
        {"past the end of a file before", "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:00:04\n"
                                          "FILE b.wav WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         {3 * sector + 4, 5 * sector}, 4, "index 02 at 00:00:04 not before the end of FILE a.wav (00:00:04)"},
        {"an empty file", two + "INDEX 01 00:00:00\n", {3 * sector, 0}, 6,
         "index 01 at 00:00:00 not before the end of FILE b.wav (00:00:00)"},
        {"on the sector of the index before", "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:00:03\n"
                                              "FILE b.wav WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         {3 * sector + 1000, 5 * sector}, 7,
         "index 01 lands on the sector of the index before once the files are laid end to end (00:00:03)"},
        {"a file of unknown size before the last", two + "INDEX 01 00:00:00\n", {-1, 5 * sector}, 1,
         "FILE a.wav has no size known before it is read (a pipe?): the files after it can not be placed"},
    };
    for (const refusal_row& row : rows) {
        SCOPED_TRACE(row.name);
        cue_parse_result r = parse_cue_sheet(row.sheet);
        ASSERT_TRUE(r.ok) << r.error.text;
        const file_join_result j = join_sheet_files(r.sheet, row.bytes, sector_rounding::nearest);
        ASSERT_TRUE(j.error.has_value());
        EXPECT_EQ(j.error->line, row.line);
        EXPECT_EQ(j.error->text, row.text);
    }
}

}  // namespace
