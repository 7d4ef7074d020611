/*
 * Checks the cue sheet reader from text to cut list. Valid sheets from the fixtures are parsed,
 * their fields and index times compared, and the cut plan made from them is set against one worked
 * out here for each gap mode. Faulty sheets must be refused with the right line number and a
 * telling text. A parsed sheet is also checked against several input lengths, and the ISRC and
 * catalog checks are tested on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cue_fixtures.h"
#include "layout/cue_sheet.h"

namespace {

using cue_fixtures::expected_track;
using cue_fixtures::lines;
using cue_fixtures::msf;
using cue_fixtures::sheet_row;

// The plan as the rules say, from the expected index times alone.
std::vector<cue_cut> expected_plan(const std::vector<expected_track>& tracks, gap_mode mode)
{
    // For the hidden track, with INDEX 00 at 0 and INDEX 01 at 2410, append gives cuts {0, 0} and
    // {1, 2410}, middle gives {0, 0} and {1, 1205}, and prepend gives {1, 0} alone.
    std::vector<cue_cut> plan;
    for (const expected_track& t : tracks) {
        // Append is the default case: the gap stays with the track before. The other modes differ
        // only for a track that has an INDEX 00.
        long start = t.index1;
        if (t.index0 >= 0 && mode == gap_mode::prepend)
            start = t.index0;
        // The halves are cut off: a gap from 4500 to 4575 is split at 4537.
        if (t.index0 >= 0 && mode == gap_mode::middle)
            start = (t.index0 + t.index1) / 2;
        // Less than 4 s before its INDEX 01 is the first track's own, in every mode.
        if (plan.empty() && t.index1 < 4 * cue_fixtures::fps)
            start = 0;
        // The plan is still empty only at the first track. If that one does not start at 0, the
        // sound before it becomes track 0, so a plan begins at sector 0 in every mode.
        if (plan.empty() && start != 0)
            plan.push_back({0, 0});
        plan.push_back({t.number, start});
    }
    return plan;
}

void expect_plan(const std::vector<cue_cut>& got, const std::vector<cue_cut>& want)
{
    // Unequal sizes must stop the function here, or the loop would index past the end of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].track, want[i].track);
        EXPECT_EQ(got[i].start, want[i].start);
    }
}

TEST(ParseCueSheet, SheetsAsRippersWriteThem)
{
    for (const sheet_row& row : cue_fixtures::good_sheets()) {
        // The traces name the sheet, and below it the track and the gap mode, so a failure inside
        // the loops can be placed.
        SCOPED_TRACE(row.name);
        const cue_parse_result r = parse_cue_sheet(row.text);
        ASSERT_TRUE(r.ok) << "line " << r.error.line << ": " << r.error.text;
        ASSERT_EQ(r.sheet.tracks.size(), row.tracks.size());
        for (std::size_t i = 0; i < row.tracks.size(); ++i) {
            const cue_track& t = r.sheet.tracks[i];
            SCOPED_TRACE(t.number);
            EXPECT_EQ(t.number, row.tracks[i].number);
            // index_time gives -1 for an index the track lacks, the same mark the fixtures use.
            EXPECT_EQ(index_time(t, 0), row.tracks[i].index0);
            EXPECT_EQ(index_time(t, 1), row.tracks[i].index1);
            ASSERT_FALSE(t.indexes.empty());
            // The list starts with INDEX 00 if there is one and otherwise with INDEX 01; no empty
            // place is kept for a missing pregap.
            EXPECT_EQ(t.indexes[0].number, row.tracks[i].index0 >= 0 ? 0 : 1);
        }
        // One parsed sheet serves all three modes: the mode matters to the plan and not to the
        // parser.
        for (const gap_mode mode : {gap_mode::append, gap_mode::prepend, gap_mode::middle}) {
            SCOPED_TRACE(static_cast<int>(mode));
            expect_plan(cue_cut_plan(r.sheet, mode), expected_plan(row.tracks, mode));
        }
    }
}

TEST(ParseCueSheet, FieldsOfAnEacSheet)
{
    const cue_parse_result r = parse_cue_sheet(cue_fixtures::good_sheets()[0].text);
    ASSERT_TRUE(r.ok);
    const cue_sheet& s = r.sheet;
    EXPECT_EQ(s.files.front().name, "The Band - The Album.wav");
    EXPECT_EQ(s.files.front().type, cue_file_type::wave);
    // Lines count from 1, and a CRLF pair ends one line, not two.
    EXPECT_EQ(s.files.front().line, 8);
    EXPECT_EQ(s.catalog, "0724384260927");
    EXPECT_EQ(s.title, "The Album");
    EXPECT_EQ(s.performer, "The Band");
    ASSERT_EQ(s.tracks.size(), 4u);
    EXPECT_EQ(s.tracks[0].title, "Opening");
    EXPECT_EQ(s.tracks[0].performer, "The Band");
    EXPECT_EQ(s.tracks[0].isrc, "GBAYE9900001");
    EXPECT_EQ(s.tracks[0].line, 9);
    EXPECT_EQ(s.tracks[1].title, "Second");
    EXPECT_EQ(s.tracks[1].flags, (std::vector<std::string>{"DCP", "PRE"}));
    EXPECT_TRUE(s.tracks[1].performer.empty()) << "a disc performer is not copied to tracks";
    ASSERT_EQ(s.tracks[2].indexes.size(), 3u);
    EXPECT_EQ(s.tracks[2].indexes[2].number, 2);
    EXPECT_EQ(s.tracks[2].indexes[2].sectors, msf(7, 40, 0));
    EXPECT_EQ(s.tracks[2].indexes[2].line, 23);
    ASSERT_EQ(s.remarks.size(), 4u);
    EXPECT_EQ(s.remarks[2].name, "DISCID");
    EXPECT_EQ(s.remarks[2].value, "5B0C1A07");
    EXPECT_FALSE(s.remarks[2].quoted);
    // The sheet has GENRE and the lookup asks for "genre": names match without regard to case.
    EXPECT_EQ(remark_value(s.remarks, "genre"), "Rock");
    EXPECT_EQ(remark_value(s.remarks, "DATE"), "1999");
    EXPECT_EQ(remark_value(s.remarks, "COMMENT"), "ExactAudioCopy v1.6");
    EXPECT_TRUE(s.remarks[3].quoted);
    // A name that is not there gives an empty text and no error.
    EXPECT_EQ(remark_value(s.remarks, "COMPOSER"), "");
}

TEST(ParseCueSheet, RemarksOfTheDiscAndOfEachTrack)
{
    // What stands before the first TRACK belongs to the disc, even after FILE; later remarks
    // belong to the track above them. The bare REM records nothing, which is why two disc remarks
    // are expected and not three.
    const cue_parse_result r = parse_cue_sheet(
        lines({"REM GENRE \"Hard Rock\"", "FILE \"a.wav\" WAVE", "REM after FILE, before any TRACK", "REM",
               "TRACK 01 AUDIO", "REM COMPOSER \"A \"B\" C\"", "INDEX 01 00:00:00", "rem replaygain_track_gain -7.1 dB",
               "TRACK 02 AUDIO", "REM \"odd\" \"quotes\" x", "INDEX 01 00:01:00"}));
    ASSERT_TRUE(r.ok) << r.error.text;
    ASSERT_EQ(r.sheet.remarks.size(), 2u);
    EXPECT_EQ(r.sheet.remarks[0].value, "Hard Rock");
    EXPECT_EQ(r.sheet.remarks[1].name, "after");
    EXPECT_EQ(r.sheet.remarks[1].value, "FILE, before any TRACK");
    const std::vector<cue_remark>& one = r.sheet.tracks[0].remarks;
    ASSERT_EQ(one.size(), 2u);
    // Only the outer pair of quotes goes; the pair around B is part of the value.
    EXPECT_EQ(one[0].value, "A \"B\" C");
    EXPECT_TRUE(one[0].quoted);
    EXPECT_EQ(one[1].name, "replaygain_track_gain");
    EXPECT_EQ(remark_value(one, "REPLAYGAIN_TRACK_GAIN"), "-7.1 dB");
    const std::vector<cue_remark>& two = r.sheet.tracks[1].remarks;
    ASSERT_EQ(two.size(), 1u);
    // The first word is the name, quotes and all. The rest starts with a quote but does not end
    // with one, so it is kept whole and does not count as quoted.
    EXPECT_EQ(two[0].name, "\"odd\"");
    EXPECT_EQ(two[0].value, "\"quotes\" x");
    EXPECT_FALSE(two[0].quoted);
}

TEST(ParseCueSheet, BareNamesTypesGapsAndByteOrderMark)
{
    // Rows are taken by position: 3 is the sheet with the byte-order mark, 4 the bare name with
    // blanks, 2 the one with PREGAP and POSTGAP.
    const std::vector<sheet_row> rows = cue_fixtures::good_sheets();
    {
        const cue_parse_result r = parse_cue_sheet(rows[3].text);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.sheet.files.front().name, "image.raw");
        EXPECT_EQ(r.sheet.files.front().type, cue_file_type::motorola);
        EXPECT_EQ(r.sheet.files.front().line, 2) << "the byte-order mark is not a line";
        EXPECT_EQ(r.sheet.tracks[0].title, "Bare Words Title");
        // The sheet has "pre 4ch"; flags are stored in upper case whatever the sheet uses.
        EXPECT_EQ(r.sheet.tracks[1].flags, (std::vector<std::string>{"PRE", "4CH"}));
    }
    {
        const cue_parse_result r = parse_cue_sheet(rows[4].text);
        ASSERT_TRUE(r.ok);
        // Without quotes the last word is the type and everything before it is the name, blanks
        // included.
        EXPECT_EQ(r.sheet.files.front().name, "My Disc Image.wav");
    }
    {
        // PREGAP and POSTGAP are recorded, and move no cut (the plan test above).
        const cue_parse_result r = parse_cue_sheet(rows[2].text);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.sheet.files.front().type, cue_file_type::binary);
        EXPECT_EQ(r.sheet.tracks[0].pregap, 0);
        EXPECT_EQ(r.sheet.tracks[1].pregap, msf(0, 2, 0));
        EXPECT_EQ(r.sheet.tracks[1].postgap, msf(0, 1, 0));
    }
    {
        // A quote inside a title: the text runs to the last quote of the line.
        const cue_parse_result r = parse_cue_sheet(
            "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"12\" Single\" \nPERFORMER \"\"\nINDEX 01 00:00:00\n");
        ASSERT_TRUE(r.ok);
        // The blank after the closing quote is dropped, and the quote after 12 stays in the title.
        EXPECT_EQ(r.sheet.tracks[0].title, "12\" Single");
        // An empty pair of quotes is a valid empty text, while PERFORMER with nothing after it is
        // a fault.
        EXPECT_EQ(r.sheet.tracks[0].performer, "");
    }
    {
        // Old Mac line ends, tabs as blanks, quoted words.
        const cue_parse_result r =
            parse_cue_sheet("FILE\t\"a b.wav\"\tBinary\rTRACK\t\"01\"\tAudio\rINDEX 01 00:00:00\r");
        ASSERT_TRUE(r.ok) << r.error.text;
        EXPECT_EQ(r.sheet.files.front().name, "a b.wav");
        EXPECT_EQ(r.sheet.files.front().type, cue_file_type::binary);
        EXPECT_EQ(r.sheet.tracks[0].line, 2);
    }
}

TEST(ParseCueSheet, TextsComeOutInUtf8)
{
    // The encoding has to be judged line by line: this sheet has Windows-1252 titles and a UTF-8
    // one, so a single choice for the whole text would spoil one or the other.
    const cue_parse_result r = parse_cue_sheet(cue_fixtures::good_sheets()[5].text);
    ASSERT_TRUE(r.ok);
    // Windows-1252: F6 is o-umlaut, E9 e-acute, 93/94 curly double quotes,
    // 80 the euro sign, 96 an en dash.
    EXPECT_EQ(r.sheet.performer, "Bj\xC3\xB6rk");
    EXPECT_EQ(r.sheet.title, "Caf\xC3\xA9 \xE2\x80\x9CNoir\xE2\x80\x9D");
    EXPECT_EQ(r.sheet.files.front().name, "caf\xC3\xA9.wav");
    EXPECT_EQ(r.sheet.tracks[0].title, "\xE2\x82\xAC 5 \xE2\x80\x93 Ende");
    // A line that is UTF-8 already stays as it is.
    EXPECT_EQ(r.sheet.tracks[1].title, "\xC3\xA9t\xC3\xA9 (UTF-8)");
}

// A sheet with one fault, and the line and words its error must give.
struct fault_row {
    const char* name;
    std::string text;
    int line;
    // Just the telling part, so that messages can be reworded around it.
    const char* says;  // a part of the error text
};

// A valid head for sheets whose fault comes later.
const std::string head = "FILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";

TEST(ParseCueSheet, FaultsWithTheirLines)
{
    const std::vector<fault_row> rows = {
        {"frame 75", head + "TRACK 02 AUDIO\nINDEX 01 00:10:75\n", 5, "frames"},
        {"frame 99", head + "TRACK 02 AUDIO\nPREGAP 00:00:99\n", 5, "frames"},
        {"second 60", head + "TRACK 02 AUDIO\nINDEX 01 00:60:00\n", 5, "seconds"},
        {"index skipped", head + "TRACK 02 AUDIO\nINDEX 01 00:10:00\nINDEX 03 00:20:00\n", 6, "index 03"},
        {"index repeated", head + "TRACK 02 AUDIO\nINDEX 01 00:10:00\nINDEX 01 00:20:00\n", 6, "index 01"},
        {"first index 02", head + "TRACK 02 AUDIO\nINDEX 02 00:10:00\n", 5, "index 02"},
        {"index 00 after 01", head + "TRACK 02 AUDIO\nINDEX 01 00:10:00\nINDEX 00 00:20:00\n", 6, "index 00"},
        {"index 100", head + "TRACK 02 AUDIO\nINDEX 100 00:10:00\n", 5, "100"},
        {"time back in a track", head + "TRACK 02 AUDIO\nINDEX 00 00:10:00\nINDEX 01 00:09:74\n", 6,
         "00:09:74"},
        {"time back across tracks", head + "TRACK 02 AUDIO\nINDEX 01 00:10:00\nTRACK 03 AUDIO\nINDEX 01 00:05:00\n",
         7, "00:05:00"},
        {"time repeated", head + "TRACK 02 AUDIO\nINDEX 01 00:00:00\n", 5, "not after"},
        {"track 00 and 01 at the start", "FILE x.wav WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:00:00\n", 4,
         "not after"},
        {"no index 01", head + "TRACK 02 AUDIO\nINDEX 00 00:10:00\nTRACK 03 AUDIO\nINDEX 01 00:20:00\n", 4,
         "track 02"},
        {"last track no index", head + "TRACK 02 AUDIO\nTITLE \"t\"\n", 4, "track 02"},
        {"track numbers down", head + "TRACK 03 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\n", 6, "track 02"},
        {"track number twice", head + "TRACK 01 AUDIO\n", 4, "track 01"},
        {"track 0", "FILE x.wav WAVE\nTRACK 00 AUDIO\n", 2, "00"},
        {"track 100", head + "TRACK 100 AUDIO\n", 4, "100"},
        {"track not a number", head + "TRACK two AUDIO\n", 4, "two"},
        {"data track", head + "TRACK 02 MODE1/2352\nINDEX 01 00:10:00\n", 4, "MODE1/2352"},
        {"times go back within a second file",
         head + "FILE \"y.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:05:00\nINDEX 02 00:04:00\n", 7,
         "not after the one before (00:05:00)"},
        {"track before file", "REM x\nTRACK 01 AUDIO\n", 2, "before FILE"},
        {"index before track", "FILE x.wav WAVE\nINDEX 01 00:00:00\n", 2, "INDEX before any TRACK"},
        {"pregap before track", "FILE x.wav WAVE\nPREGAP 00:02:00\n", 2, "PREGAP before any TRACK"},
        {"postgap before track", "POSTGAP 00:02:00\n", 1, "POSTGAP before any TRACK"},
        {"flags before track", "FILE x.wav WAVE\nFLAGS DCP\n", 2, "FLAGS before any TRACK"},
        {"isrc before track", "FILE x.wav WAVE\nISRC GBAYE9900001\n", 2, "ISRC before any TRACK"},
        {"aiff", "REM\nFILE \"x.aiff\" AIFF\n", 2, "AIFF"},
        {"mp3", "FILE \"x.mp3\" MP3\n", 1, "MP3"},
        {"file without type", "FILE \"x.wav\"\n", 1, "FILE"},
        {"file without anything", "FILE\n", 1, "FILE"},
        {"file quote open", "FILE \"x.wav WAVE\n", 1, "quote"},
        {"title quote open", head + "TITLE \"abc\n", 4, "quote"},
        {"title missing", head + "TITLE\n", 4, "TITLE"},
        {"performer missing", "PERFORMER   \n", 1, "PERFORMER"},
        {"track missing type", head + "TRACK 02\n", 4, "TRACK"},
        {"index missing time", head + "TRACK 02 AUDIO\nINDEX 01\n", 5, "INDEX"},
        {"pregap missing time", head + "PREGAP\n", 4, "PREGAP"},
        {"flags missing", head + "FLAGS\n", 4, "FLAGS"},
        {"unknown flag", head + "FLAGS DCP DATA\n", 4, "DATA"},
        {"isrc missing", head + "ISRC\n", 4, "ISRC"},
        {"isrc malformed", head + "ISRC GB-AYE9900001\n", 4, "ISRC"},
        {"isrc lower case", head + "ISRC gbaye9900001\n", 4, "ISRC"},
        {"catalog malformed", "CATALOG 12345\n" + head, 1, "CATALOG"},
        {"time two parts", head + "TRACK 02 AUDIO\nINDEX 01 00:10\n", 5, "malformed"},
        {"time four parts", head + "TRACK 02 AUDIO\nINDEX 01 00:10:00:00\n", 5, "malformed"},
        {"time letters", head + "TRACK 02 AUDIO\nINDEX 01 aa:bb:cc\n", 5, "malformed"},
        {"time three-digit seconds", head + "TRACK 02 AUDIO\nINDEX 01 00:100:00\n", 5, "malformed"},
        {"time with a sign", head + "TRACK 02 AUDIO\nINDEX 01 -00:10:00\n", 5, "malformed"},
        {"time too large", head + "TRACK 02 AUDIO\nINDEX 01 99999999999999999999:00:00\n", 5, "too large"},
        {"no file", "REM only\nTITLE \"t\"\n", 2, "no FILE"},
        {"empty sheet", "", 1, "no FILE"},
        {"no track", "FILE x.wav WAVE\nREM\n", 2, "no TRACK"},
        {"crlf lines counted once", "FILE x.wav WAVE\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:75\r\n", 3, "frames"},
        {"NUL in a quoted file name", "REM\nFILE \"x.wav" + std::string(1, '\0') + "y\" WAVE\n", 2, "NUL"},
        {"NUL in a bare file name", "FILE x" + std::string(1, '\0') + ".wav WAVE\n", 1, "NUL"},
        {"text after an index time", head + "TRACK 02 AUDIO\nINDEX 01 00:10:00 00:20:00\n", 5,
         "text after the index time: 00:20:00"},
        {"quoted text after an index time", head + "INDEX 02 00:10:00 \"x y\"\n", 4,
         "text after the index time: \"x y\""},
    };
    for (const fault_row& row : rows) {
        SCOPED_TRACE(row.name);
        const cue_parse_result r = parse_cue_sheet(row.text);
        // Stops at a sheet that was accepted by mistake, since the error checks below would then
        // say nothing useful.
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error.line, row.line);
        EXPECT_NE(r.error.text.find(row.says), std::string::npos) << r.error.text;
        // The line number travels in error.line. A text that named it as well would show it twice
        // once the caller has added it.
        EXPECT_EQ(r.error.text.find("line"), std::string::npos) << "the caller adds the line: " << r.error.text;
        // The tracks read before the fault are not handed out, so a caller cannot cut by half a
        // sheet.
        EXPECT_EQ(r.sheet.tracks.size(), 0u);
    }
}

TEST(ParseCueSheet, UnknownKeywordsAndRemLinesAreIgnored)
{
    // The ignored lines hold things that would be faults elsewhere, a time of 99:99:99 and a data
    // track. Had the words behind REM been parsed, this sheet would be refused.
    const cue_parse_result r = parse_cue_sheet(
        "REM INDEX 01 99:99:99\nCDTEXTFILE \"disc.cdt\"\nARRANGER whoever\nFILE x.wav WAVE\n  TRACK 01 AUDIO\n"
        "    REM TRACK 01 MODE1/2352\n    FUTUREKEY 1 2 3\n    SONGWRITER \"S\"\n    INDEX 01 00:00:00\n");
    ASSERT_TRUE(r.ok) << r.error.text;
    EXPECT_EQ(r.sheet.cdtextfile, "disc.cdt");
    EXPECT_EQ(r.sheet.tracks[0].songwriter, "S");
    // The TRACK inside the remark must not count as a second track.
    EXPECT_EQ(r.sheet.tracks.size(), 1u);
}

TEST(CheckCueLength, AnIndexAtOrPastTheEndIsAFaultOfItsLine)
{
    const std::string text = head + "TRACK 02 AUDIO\nINDEX 00 00:10:00\nINDEX 01 00:12:00\n";
    const cue_parse_result r = parse_cue_sheet(text);
    ASSERT_TRUE(r.ok);
    struct row {
        long input_sectors;
        int line;  // 0: no fault
    };
    const std::vector<row> rows = {
        {msf(0, 12, 1), 0}, {msf(0, 12, 0), 6}, {msf(0, 11, 0), 6}, {msf(0, 10, 0), 5}, {1, 5}, {0, 3},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.input_sectors);
        const std::optional<cue_error> e = check_cue_length(r.sheet, c.input_sectors);
        if (c.line == 0) {
            EXPECT_FALSE(e.has_value());
        } else {
            // Must come before the value is used: reading an empty optional through -> is
            // undefined.
            ASSERT_TRUE(e.has_value());
            EXPECT_EQ(e->line, c.line);
            EXPECT_NE(e->text.find("end of the input"), std::string::npos) << e->text;
        }
    }
}

TEST(CodeChecks, IsrcAndCatalog)
{
    EXPECT_TRUE(is_valid_isrc("USABC0412345"));
    // Digits are allowed among the first five characters; the last seven must be digits.
    EXPECT_TRUE(is_valid_isrc("1S2B30412345"));
    // In turn: empty, one character short, one too many, lower case, a letter among the last
    // seven, and a hyphen as codes are often printed.
    for (const char* bad : {"", "USABC041234", "USABC04123456", "usabc0412345", "USABC04123A5", "US-BC0412345"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(is_valid_isrc(bad));
    }
    EXPECT_TRUE(is_valid_catalog("0000000000000"));
    EXPECT_FALSE(is_valid_catalog("000000000000"));
    EXPECT_FALSE(is_valid_catalog("00000000000000"));
    // Thirteen characters, the right length, so it is the x alone that must be refused.
    EXPECT_FALSE(is_valid_catalog("000000000000x"));
}

}  // namespace
