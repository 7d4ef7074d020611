// Character sets, names of files inside sheets, names of track files, and the
// Red Book's limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cue_fixtures.h"
#include "layout/red_book.h"
#include "layout/sheet_names.h"
#include "layout/sheet_text.h"
#include "layout/text_encoding.h"
#include "layout/track_names.h"
#include "support/cli_run.h"

namespace {

using cue_fixtures::msf;

// Uses iconv as the reference for the defined part of the code page, and fixed strings for the
// bytes iconv will not convert.
TEST(TextEncoding, Cp1252AgreesWithIconv)
{
    if (!have_program("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    scratch_dir dir;
    // Every byte but the five the code page leaves undefined, which iconv refuses.
    std::string bytes;
    // Starts at 1, which leaves out NUL as well; 250 byte values remain.
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            bytes += static_cast<char>(c);
    write_file(dir.file("in"), bytes);
    std::string theirs;
    ASSERT_EQ(run_shell("iconv -f CP1252 -t UTF-8 '" + dir.file("in") + "'", &theirs), 0);
    // Needed for the next check to mean anything: if the bytes passed as UTF-8, utf8_or_cp1252
    // would hand them back unchanged.
    ASSERT_FALSE(is_utf8(bytes));
    EXPECT_EQ(utf8_or_cp1252(bytes), theirs);
    // The five undefined bytes become the control characters of the same number, 0x81 to U+0081
    // and so on, so no byte is lost or refused.
    EXPECT_EQ(utf8_or_cp1252("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
}

// The rows sit at the edges of valid UTF-8: U+10FFFF against the first value past it, overlong
// forms of two, three and four bytes, a surrogate, and sequences cut short.
TEST(TextEncoding, WhatCountsAsUtf8)
{
    struct row {
        std::string text;
        bool utf8;
    };
    const std::vector<row> rows = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x8E\xB5", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xEF\xBB\xBF", true},       // a byte-order mark is a character
        {"\xC3", false},              // cut short
        {"\xE2\x82", false},
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},
        {"\xF0\x80\x80\xAF", false},
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},              // a lone continuation byte
        {"caf\xE9", false},
        {"\xC3\xA9\xE9", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(is_utf8(r.text), r.utf8);
        // UTF-8 passes unchanged, and whatever is read comes out as UTF-8.
        if (r.utf8) {
            EXPECT_EQ(utf8_or_cp1252(r.text), r.text);
        }
        // Holds for the invalid rows too. The two bytes E2 82, for instance, are no UTF-8 and are
        // read as two CP1252 characters, which then come out properly encoded.
        EXPECT_TRUE(is_utf8(utf8_or_cp1252(r.text)));
    }
}

TEST(TextEncoding, Latin1OfUtf8)
{
    // Characters up to U+00FF become the single byte of that value; U+00FF itself is the last that
    // fits.
    EXPECT_EQ(latin1_of_utf8("caf\xC3\xA9 \xC3\xBF \xC2\xA0"), "caf\xE9 \xFF \xA0");
    // One question mark stands for a whole character, not for each of its bytes. The last of the
    // three is U+0100, the first character past Latin-1.
    EXPECT_EQ(latin1_of_utf8("\xE2\x82\xAC \xF0\x9F\x8E\xB5 \xC4\x80"), "? ? ?");
    // Bytes that are no valid UTF-8 give a question mark as well instead of stopping the
    // conversion.
    EXPECT_EQ(latin1_of_utf8("bad \xE9 \xC3"), "bad ? ?");
    // The length is passed because a plain literal would end at the NUL, and the check is that
    // text after a NUL survives.
    EXPECT_EQ(latin1_of_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// Builds the same 3000 lines in UTF-8, UTF-16LE and CP1251 and expects one and the same text back,
// with the line ends kept as they were.
TEST(SheetText, LongSheetsAndLineEndsInEveryEncoding)
{
    // Longer than the converter's blocks, a character across each boundary.
    std::string utf8;
    // The byte-order mark FF FE is what tells decode_sheet the encoding, as no character set is
    // named for this sheet.
    std::string utf16le = "\xFF\xFE";
    std::string cp1251;
    for (int i = 0; i < 3000; ++i) {
        // CRLF, LF and CR take turns, 1000 lines of each.
        const char* end = i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
        utf8 += std::string("REM \xD0\xAF") + end;
        cp1251 += std::string("REM \xDF") + end;
        // Each ASCII character becomes itself and a zero byte. The braces build a string of two
        // chars, so the zero does not end it as it would in a literal.
        for (const char c : std::string("REM "))
            utf16le += std::string{c, '\0'};
        // U+042F with the low byte first; the same letter is D0 AF in UTF-8 and DF in CP1251.
        utf16le += "\x2F\x04";
        for (const char* c = end; *c != '\0'; ++c)
            utf16le += std::string{*c, '\0'};
    }
    // The third sheet starts with a UTF-8 mark while CP1251 is named: the mark wins over the name,
    // and it is not part of the decoded text.
    for (const auto& [bytes, charset] : {std::pair<std::string, const char*>{utf16le, nullptr},
                                         std::pair<std::string, const char*>{cp1251, "CP1251"},
                                         std::pair<std::string, const char*>{"\xEF\xBB\xBF" + utf8, "CP1251"}}) {
        SCOPED_TRACE(bytes.size());
        const sheet_text t = decode_sheet(bytes, charset);
        ASSERT_TRUE(t.ok) << t.error.text;
        EXPECT_EQ(t.text, utf8);
        EXPECT_FALSE(t.read_as_cp1252);
    }
    // A fault's line counts CRLF, LF and a lone CR as one line end each.
    const sheet_text bad = decode_sheet(cp1251 + "\x98", "CP1251");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error.line, 3001);
    EXPECT_EQ(bad.error.text, "bytes that are not CP1251 text");
    // The choice between UTF-8 and CP1252 is made line by line. The first line's lone E9 is
    // converted, while the second, already UTF-8, is left alone; converting the whole sheet would
    // garble it. One converted line is enough to set the flag.
    const sheet_text mixed = decode_sheet("REM caf\xE9\nREM caf\xC3\xA9\n", nullptr);
    EXPECT_EQ(mixed.text, "REM caf\xC3\xA9\nREM caf\xC3\xA9\n");
    EXPECT_TRUE(mixed.read_as_cp1252);
    EXPECT_TRUE(charset_known("SHIFT_JIS"));
    EXPECT_FALSE(charset_known("NO-SUCH-SET"));
}

struct bytes_row {
    const char* name;
    std::string sheet;
    const char* charset;
    std::vector<std::string> names;  // per FILE: its bytes where they are not its text
};

// A file on disk is found by its bytes, which are lost once a sheet's line has been converted to
// UTF-8. The test decodes and parses a sheet, then asks for the original bytes of its FILE names.
TEST(SheetText, FileNamesKeepTheirBytesWhereTheirLinesWereConverted)
{
    const std::string track = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    std::string utf16 = "\xFF\xFE";
    // Widens each byte to a 16-bit unit, so E9 becomes E9 00, which is U+00E9, the same letter as
    // in CP1252.
    for (const char c : "FILE \"b\xE9" "d.wav\" WAVE\n" + track)
        utf16 += std::string{c, '\0'};
    // An empty string means that the text of the name already is its bytes. In the first row one
    // line was converted and the other was plain ASCII, so one name has bytes and the other has
    // none. The line ends are mixed because a name has to be matched to the right raw line
    // whichever way the lines before it ended.
    const std::vector<bytes_row> rows = {
        {"lines ended every way", "REM a\rREM b\r\nFILE \"b\xE9" "d.wav\" WAVE\r" + track +
             "FILE \"plain.wav\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         nullptr, {"b\xE9" "d.wav", ""}},
        {"a bare name with a blank", "FILE b\xE9" "d 01.wav WAVE\n" + track, nullptr, {"b\xE9" "d 01.wav"}},
        {"after a UTF-8 mark", "\xEF\xBB\xBF" "FILE \"b\xE9" "d.wav\" WAVE\n" + track, nullptr, {"b\xE9" "d.wav"}},
        {"a character set named", "FILE \"\xC4\xE2\xE0.wav\" WAVE\n" + track, "CP1251", {"\xC4\xE2\xE0.wav"}},
        {"UTF-8", "FILE \"b\xC3\xA9" "d.wav\" WAVE\n" + track, nullptr, {""}},
        {"UTF-16, whose bytes no name holds", utf16, nullptr, {""}},
    };
    for (const bytes_row& row : rows) {
        SCOPED_TRACE(row.name);
        const sheet_text t = decode_sheet(row.sheet, row.charset);
        ASSERT_TRUE(t.ok) << t.error.text;
        const cue_parse_result parsed = parse_cue_sheet(t.text);
        ASSERT_TRUE(parsed.ok) << parsed.error.text;
        // Needs both results: the parsed sheet says which names there are, and the decoded text
        // still knows the bytes they came from.
        EXPECT_EQ(file_names_as_bytes(parsed.sheet, t), row.names);
    }
}

// A name in a sheet is read from the sheet's folder, so a file below that folder gets a relative
// name and one elsewhere an absolute one.
TEST(SheetFileName, RelativeBelowTheSheetsFolderElseAbsolute)
{
    struct row {
        const char* file;
        const char* sheet;
        const char* cwd;
        const char* name;
    };
    // Both paths are made absolute from the working folder before they are compared. For
    // out/t01.wav and out/disc.cue under /home/u, the sheet's folder is /home/u/out, and what
    // remains of the file's path is t01.wav. Dots and doubled slashes are resolved first, so
    // ./a/./b/../t01.wav lies below a//disc.cue's folder too.
    const std::vector<row> rows = {
        {"t01.wav", "disc.cue", "/home/u", "t01.wav"},
        {"out/t01.wav", "out/disc.cue", "/home/u", "t01.wav"},
        {"out/sub/t01.wav", "out/disc.cue", "/home/u", "sub/t01.wav"},
        {"/home/u/out/t01.wav", "out/disc.cue", "/home/u", "t01.wav"},
        {"t01.wav", "out/disc.cue", "/home/u", "/home/u/t01.wav"},
        {"../t01.wav", "disc.cue", "/home/u", "/home/t01.wav"},
        {"t01.wav", "/tmp/disc.cue", "/home/u", "/home/u/t01.wav"},
        {"./a/./b/../t01.wav", "a//disc.cue", "/home/u/", "t01.wav"},
        {"/music/t01.wav", "/disc.cue", "/", "music/t01.wav"},
        {"/outer/t01.wav", "/out/disc.cue", "/", "/outer/t01.wav"},  // a shared prefix is no folder
        {"x/../../../t.wav", "d.cue", "/a", "/t.wav"},                // ".." stops at the root
        {"caf\xC3\xA9 t01.wav", "disc.cue", "/home/u", "caf\xC3\xA9 t01.wav"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " in " + r.sheet + " from " + r.cwd);
        const sheet_name n = sheet_file_name(r.file, r.sheet, r.cwd);
        EXPECT_EQ(n.name, r.name);
        EXPECT_EQ(n.error, "");
    }
    const sheet_name quoted = sheet_file_name("say \"hi\".wav", "disc.cue", "/home/u");
    // A name holding a double quote is reported as an error, since the quotes around a name in a
    // sheet have no escape for one.
    EXPECT_NE(quoted.error.find("double quote"), std::string::npos) << quoted.error;
    // Going up from the root stays at the root, and a slash at the end is dropped.
    EXPECT_EQ(lexical_absolute("..", "/"), "/");
    EXPECT_EQ(lexical_absolute("a/b/", "/x"), "/x/a/b");
}

TEST(TrackNames, Substitutions)
{
    struct row {
        const char* name_template;
        int number;
        std::string title;
        std::string performer;
        std::string name;
    };
    // Numbers get at least two digits and are not cut when they need three. Slashes and control
    // characters in a title or performer become underscores, while a slash in the template stays a
    // folder: out/%n-%t with "AC/DC: Back/In" gives one file inside out.
    const std::vector<row> rows = {
        {"track%n.wav", 1, "", "", "track01.wav"},
        {"%n", 0, "", "", "00"},
        {"%n", 99, "", "", "99"},
        {"%n", 100, "", "", "100"},  // as NAME.100: never a second 00
        {"%n %p - %t.wav", 7, "Song", "Band", "07 Band - Song.wav"},
        {"out/%n-%t", 12, "AC/DC: Back/In", "", "out/12-AC_DC_ Back_In"},
        {"%t", 3, "tab\there\nnew\x7F", "", "tab_here_new_"},
        {"%t", 3, "c1\xC2\x85 \xC2\xA0 caf\xC3\xA9", "", "c1_ \xC2\xA0 caf\xC3\xA9"},  // NEL goes, NBSP stays
        {"100%% %n%%", 5, "", "", "100% 05%"},
        {"%p%p", 1, "", "x/y", "x_yx_y"},
        {"%t.wav", 1, "", "", ".wav"},  // no title without a cue sheet
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name_template);
        // With false for many tracks a template need not hold %n, which is why rows made of %t
        // alone pass.
        EXPECT_EQ(check_name_template(r.name_template, false), "");
        EXPECT_EQ(track_file_name(r.name_template, r.number, r.title, r.performer), r.name);
    }
}

// Names from a sheet stay where the template puts them, and work on any card.
TEST(TrackNames, TitlesAndPerformersMakeNoPathAndNothingOtherSystemsRefuse)
{
    struct row {
        const char* rule;
        const char* name_template;
        std::string title;
        std::string performer;
        std::string name;
    };
    // A value of nothing but dots turns into an underscore, while dots next to other text stay.
    // Blanks at the ends of a component and before the extension are dropped, and so are
    // components left empty: "%p/%n %t.wav" without performer or title shrinks from "/05 .wav" to
    // "05.wav". A component that ends up as two dots becomes an underscore if a value or trimming
    // made it so, but a plain ".." in the template is kept.
    const std::vector<row> rows = {
        {"only dots", "%t", ".", "", "_"},
        {"only dots", "%t", "..", "", "_"},
        {"only dots", "%t", "...", "", "_"},
        {"only dots", "%p/%n", "", " .. ", "_/05"},
        {"dots among others", "%t", "..a.", "", "..a."},
        {"a dot-file", "%t/x", ".hidden", "", ".hidden/x"},
        {"FAT and NTFS", "%t", "a\\b:c*d?e\"f<g>h|i", "", "a_b_c_d_e_f_g_h_i"},
        {"bidirectional controls", "%t",
         "\xE2\x80\xAA\xE2\x80\xAB"
         "b\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE"
         "i\xE2\x81\xA6\xE2\x81\xA7"
         "d\xE2\x81\xA8\xE2\x81\xA9",
         "",
         "__b___i__d__"},
        {"next to the controls", "%t", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", "",
         "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        {"an empty value's component", "%p/%n %t.wav", "", "", "05.wav"},
        {"an empty value's components", "%p/%t/%n.wav", "", "", "05.wav"},
        {"absolute only from the template", "/%p/%n.wav", "", "", "/05.wav"},
        {"doubled slashes", "a//b/%n", "", "", "a/b/05"},
        {"blanks before the extension", "%n %t.wav", "", "", "05.wav"},
        {"blanks at the ends", "  %t  /%n", " a ", "", "a/05"},
        {"blanks inside stay", "%n %t.wav", " a ", "", "05  a.wav"},
        {"a component that climbs by the template's dots", ".%t./%n", "", "", "_/05"},
        {"a component that climbs once its blanks are trimmed", " . ./x%n", "", "", "_/x05"},
        {"a component that climbs once the blanks at its ends are", " .. /%n", "", "", "_/05"},
        {"the template's own folders stay", "../%n", "", "", "../05"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.rule) + ": " + r.name_template + " with " + r.title + r.performer);
        EXPECT_EQ(check_name_template(r.name_template, false), "");
        // The number is 5 throughout, hence the 05 in the names.
        EXPECT_EQ(track_file_name(r.name_template, 5, r.title, r.performer), r.name);
    }
}

TEST(TrackNames, RefusedTemplates)
{
    struct row {
        const char* name_template;
        bool many_tracks;
        const char* says;  // empty: accepted
    };
    // %% is used up as a pair before anything else is looked at. So "%%n" holds no track number
    // and is refused for many tracks, whereas "%n%" has its number but ends in a percent sign with
    // nothing after it. Letters count by case: %N is unknown.
    const std::vector<row> rows = {
        {"%x.wav", false, "%x"},
        {"%N.wav", false, "%N"},
        {"a%", false, "lone %"},
        {"%n%", true, "lone %"},
        {"%%", false, ""},
        {"%%n", true, "needs %n"},  // a percent sign, then the letter n
        {"%t.wav", true, "needs %n"},
        {"%t.wav", false, ""},
        {"%p-%n", true, ""},
        {"", false, "empty"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name_template);
        const std::string e = check_name_template(r.name_template, r.many_tracks);
        // An empty text would be found in any message, so accepted templates need a check of their
        // own.
        if (*r.says == '\0') {
            EXPECT_EQ(e, "");
        } else {
            EXPECT_NE(e.find(r.says), std::string::npos) << e;
        }
    }
}

TEST(RedBook, ShortTracksTooManyTracksTooLong)
{
    // 4 * 75 = 300 sectors, the shortest a track may be.
    const long four_s = msf(0, 4, 0);
    {
        // The fields are number, sectors from the file, pregap from a file, pregap of silence, and
        // postgap. Track 3 stays short at 290 despite 1000 sectors of pregap, while track 4
        // reaches 300 through its postgap.
        const red_book_report r = check_red_book({
            {1, four_s, 0, 0, 0},           // exactly 4 s
            {2, four_s - 1, 0, 0, 0},       // a sector short
            {3, four_s - 10, 500, 500, 0},  // pregaps do not count
            {4, four_s - 10, 0, 0, 10},     // a postgap does
        });
        ASSERT_EQ(r.short_tracks.size(), 2u);
        EXPECT_EQ(r.short_tracks[0].number, 2);
        EXPECT_EQ(r.short_tracks[0].sectors, four_s - 1);
        EXPECT_EQ(r.short_tracks[1].number, 3);
        EXPECT_FALSE(r.too_many_tracks);
        EXPECT_FALSE(r.too_long);
        // 300 + 299 + 1290 + 300 = 2189 sectors; pregaps do not help a track's own length but do
        // count on the disc.
        EXPECT_EQ(r.total_sectors, 4 * four_s - 1 - 10 + 500 + 500 - 10 + 10);
        const std::vector<std::string> lines = red_book_messages(r);
        EXPECT_EQ(lines, (std::vector<std::string>{"Red Book: track 02 is shorter than 4 seconds\n",
                                                   "Red Book: track 03 is shorter than 4 seconds\n"}));
    }
    {
        std::vector<disc_track> many;
        // At 300 sectors each, the hundred tracks are neither short nor too long together, so the
        // number of tracks is the sole message.
        for (int i = 1; i <= 100; ++i)
            many.push_back({i, four_s, 0, 0, 0});
        EXPECT_TRUE(check_red_book(many).too_many_tracks);
        EXPECT_EQ(red_book_messages(check_red_book(many)),
                  std::vector<std::string>{"Red Book: 100 tracks, more than 99\n"});
        // 99 tracks are still allowed.
        many.pop_back();
        EXPECT_FALSE(check_red_book(many).too_many_tracks);
    }
    {
        // Everything on the disc counts: files, in-file pregaps and silence.
        const long full = msf(79, 57, 74);
        // 359849 sectors, split over the four fields that add to the length. The limit itself
        // still fits.
        const std::vector<disc_track> fits = {{1, full - 40, 10, 10, 20}};
        EXPECT_EQ(check_red_book(fits).total_sectors, full);
        EXPECT_FALSE(check_red_book(fits).too_long);
        for (int part = 0; part < 4; ++part) {
            std::vector<disc_track> over = fits;
            // Adds one sector to a different field on each pass, starting from a fresh copy, so a
            // field left out of the sum would show up under its number.
            long* fields[] = {&over[0].sectors, &over[0].file_pregap, &over[0].pregap, &over[0].postgap};
            ++*fields[part];
            const red_book_report r = check_red_book(over);
            EXPECT_TRUE(r.too_long) << part;
            // One sector over: 4798 s, shown in hundredths as every report shows a length.
            EXPECT_EQ(red_book_messages(r),
                      std::vector<std::string>{
                          "Red Book: 79:58.00 min in all, more than the 79:57:74 an 80-minute disc holds\n"})
                << part;
        }
    }
    EXPECT_TRUE(red_book_messages(check_red_book({})).empty());
}

// Derives the tracks twice, from a layout of separate files and from one image, and checks that no
// sector is lost or counted twice on the way.
TEST(RedBook, TracksOfFilesAndOfAnImage)
{
    // A track 00's file as track 1's pregap; a pregap at the end of the
    // file before.
    disc_layout files;
    files.files = {{"t00", cue_file_type::wave, 33}, {"t01", cue_file_type::wave, 400},
                   {"t02", cue_file_type::wave, 200}};
    files.tracks.resize(3);
    files.tracks[0].number = 1;
    files.tracks[0].indexes = {{0, 0, 0}, {1, 1, 0}};
    files.tracks[0].pregap = 5;
    files.tracks[1].number = 2;
    // Track 2 starts 300 sectors into t01 and goes on in t02. Its INDEX 02 divides nothing: the
    // track still runs to the INDEX 01 of track 3.
    files.tracks[1].indexes = {{0, 1, 300}, {1, 2, 0}, {2, 2, 100}};
    files.tracks[2].number = 3;
    files.tracks[2].indexes = {{1, 2, 150}};
    files.tracks[2].postgap = 7;
    const std::vector<disc_track> d = disc_tracks_of_layout(files);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].number, 1);
    EXPECT_EQ(d[0].file_pregap, 33);
    EXPECT_EQ(d[0].pregap, 5);
    // t01 has 400 sectors, of which the last 100 are track 2's pregap, leaving 300 for track 1. In
    // the same way t02's 200 sectors are shared out as 150 and 50.
    EXPECT_EQ(d[0].sectors, 300);
    EXPECT_EQ(d[1].file_pregap, 100);
    EXPECT_EQ(d[1].sectors, 150);
    EXPECT_EQ(d[2].file_pregap, 0);
    EXPECT_EQ(d[2].sectors, 50);
    EXPECT_EQ(d[2].postgap, 7);
    EXPECT_EQ(check_red_book(d).total_sectors, 33 + 5 + 400 + 200 + 7);
    // Track 1 with exactly 300 sectors passes; tracks 2 and 3, with 150 and 57, do not.
    EXPECT_EQ(check_red_book(d).short_tracks.size(), 2u);

    // Track 1 has its INDEX 00 at 10, but the ten sectors before it are on the disc too, so its
    // pregap is counted from 0 and the total comes to the full 1300.
    const std::vector<disc_track> i = disc_tracks_of_image({{1, 10, 20}, {2, 500, 600}, {3, 900, 900}}, 1300);
    ASSERT_EQ(i.size(), 3u);
    EXPECT_EQ(i[0].file_pregap, 20);  // from the image's start
    EXPECT_EQ(i[0].sectors, 500 - 20);
    EXPECT_EQ(i[1].file_pregap, 100);
    EXPECT_EQ(i[1].sectors, 900 - 600);
    EXPECT_EQ(i[2].file_pregap, 0);
    EXPECT_EQ(i[2].sectors, 1300 - 900);
    EXPECT_EQ(check_red_book(i).total_sectors, 1300);
}

}  // namespace
