// Cue sheets in the character sets they are found in: UTF-16 after its
// byte-order mark, any set iconv knows by --cuecharset, Windows-1252 for a
// sheet that is not UTF-8 (with its warning); tracks named and sheets
// written in UTF-8.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

// Follows the error line only when the command line is at fault; stderr is compared whole, so
// wording and line end must match exactly.
const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";
const std::string warning = "Cue sheet is not UTF-8: read as Windows-1252 (--cuecharset names another)\n";

// The sheet with its texts left open: each row fills them in its own bytes.
std::string sheet(const std::string& performer, const std::string& one, const std::string& two,
                  const std::string& eol = "\r\n")
{
    return "PERFORMER \"" + performer + "\"" + eol + "FILE \"image.wav\" WAVE" + eol + "  TRACK 01 AUDIO" + eol +
           "    TITLE \"" + one + "\"" + eol + "    INDEX 01 00:00:00" + eol + "  TRACK 02 AUDIO" + eol +
           "    TITLE \"" + two + "\"" + eol + "    INDEX 01 00:01:00" + eol;
}

// UTF-16 of text that is ASCII but for the characters given as code units.
std::string utf16(const std::u16string& text, bool little)
{
    std::string out;
    for (const char16_t c : text) {
        // U+0413 splits into low byte 0x13 and high byte 0x04: 13 04 in little endian, 04 13 in
        // big endian. No byte-order mark is added, so callers put FF FE or FE FF in front
        // themselves.
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>(c >> 8);
        out += little ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

// Widens char by char, so it is right for ASCII only: a byte of 0x80 or more would not become the
// code unit of its character, and would be sign-extended where char is signed.
std::u16string ascii16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The sheet in UTF-16, its texts Группа, Раз and Два.
std::string cyrillic16(bool little)
{
    // A control character that the sheet's own text doesn't use marks the three places to fill.
    const std::string cut = "\x01";
    const std::string frame = sheet(cut, cut, cut);
    const std::u16string texts[] = {u"\u0413\u0440\u0443\u043F\u043F\u0430", u"\u0420\u0430\u0437",
                                    u"\u0414\u0432\u0430"};
    std::u16string out;
    std::size_t i = 0;
    // Each marker takes the next text, in the order sheet() places them: performer, first title,
    // second title. There must be as many texts as markers, since i is not checked against the
    // array's end; every other character is ASCII and becomes one code unit.
    for (const char c : frame)
        out += c == '\x01' ? texts[i++] : std::u16string(1, static_cast<char16_t>(c));
    return utf16(out, little);
}

const std::string group = "\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0";  // Группа
const std::string one = "\xD0\xA0\xD0\xB0\xD0\xB7";                              // Раз
const std::string two = "\xD0\x94\xD0\xB2\xD0\xB0";                              // Два
// The same three texts at one byte a letter. These bytes are not valid UTF-8, so the sheet serves
// both as a named CP1251 sheet and as the one that falls back to Windows-1252.
const std::string cp1251 = sheet("\xC3\xF0\xF3\xEF\xEF\xE0", "\xD0\xE0\xE7", "\xC4\xE2\xE0");

// One way of storing the sheet in x.cue, with the extra arguments that go with it and the texts
// that must come out.
struct read_row {
    const char* name;
    std::string bytes;
    std::vector<std::string> args;
    std::string performer;  // as UTF-8
    std::string one;
    std::string two;
    bool warned;
};

TEST(SheetCharsetCli, EveryEncodingGivesTheSameUtf8Texts)
{
    // All but two rows must end in the same Cyrillic texts. SHIFT_JIS has Japanese texts of its
    // own, and the last row reads the CP1251 bytes as Windows-1252: 0xC3, meant as Г, becomes Ã,
    // which is C3 83 in UTF-8.
    const std::vector<read_row> rows = {
        {"UTF-16 little endian", "\xFF\xFE" + cyrillic16(true), {}, group, one, two, false},
        {"UTF-16 big endian", "\xFE\xFF" + cyrillic16(false), {}, group, one, two, false},
        {"UTF-16LE named, no mark", cyrillic16(true), {"--cuecharset", "UTF-16LE"}, group, one, two, false},
        {"CP1251 named", cp1251, {"--cuecharset", "CP1251"}, group, one, two, false},
        {"SHIFT_JIS named", sheet("\x83\x65\x83\x58\x83\x67", "\x8B\xC8", "\x89\xCC"), {"--cuecharset", "SHIFT_JIS"},
         "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xE6\x9B\xB2", "\xE6\xAD\x8C", false},
        {"a UTF-8 mark wins over --cuecharset", "\xEF\xBB\xBF" + sheet(group, one, two), {"--cuecharset", "CP1251"},
         group, one, two, false},
        // Three lines that are not UTF-8, one warning.
        {"CP1251 not named: Windows-1252", cp1251, {}, "\xC3\x83\xC3\xB0\xC3\xB3\xC3\xAF\xC3\xAF\xC3\xA0",
         "\xC3\x90\xC3\xA0\xC3\xA7", "\xC3\x84\xC3\xA2\xC3\xA0", true},
    };
    for (const read_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        // 150 sectors are two seconds, so the INDEX at 00:01:00 cuts the image into two tracks of
        // 75 sectors.
        write_file(dir.file("image.wav"), wav_file(sectors_le(150)));
        write_file(dir.file("x.cue"), row.bytes);
        // The name pattern takes in the performer and the title, so the converted texts are
        // checked in the file names as well as in out.cue.
        const cli_result r = run_cli(std::vector<std::string>{"--cuesheet", "x.cue", "--towav", "--name",
                                                              "%n %p - %t.wav", "--writecue", "out.cue"} +
                                         row.args,
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(own_error_lines(r.err), "");
        const std::string first = "01 " + row.performer + " - " + row.one + ".wav";
        const std::string second = "02 " + row.performer + " - " + row.two + ".wav";
        // The whole folder is compared, so a stray or wrongly encoded name fails too.
        EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{first, second, "image.wav", "out.cue", "x.cue"}));
        EXPECT_TRUE(same_bytes(read_file(dir.file(first)), wav_file(sectors_le(75))));
        // Track 2 must hold the image's second half, so the expected samples are cut from byte 75
        // * 2352 = 176400 on rather than generated afresh.
        EXPECT_TRUE(same_bytes(read_file(dir.file(second)), wav_file(sectors_le(150).substr(75 * 2352))));
        // Each track now has its own file, so both INDEX 01 lines are at zero. The comparison is
        // exact: line ends are plain \n although the sheet read had \r\n, and there is no
        // byte-order mark.
        EXPECT_EQ(read_file(dir.file("out.cue")),
                  "PERFORMER \"" + row.performer + "\"\nFILE \"" + first + "\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"" +
                      row.one + "\"\n    INDEX 01 00:00:00\nFILE \"" + second + "\" WAVE\n  TRACK 02 AUDIO\n" +
                      "    TITLE \"" + row.two + "\"\n    INDEX 01 00:00:00\n");
        // Before the settings report, once.
        EXPECT_EQ(r.out.compare(0, warning.size(), warning) == 0, row.warned) << r.out;
        // Searching from offset 1 passes over a warning at the very start and finds any later one,
        // such as a repeat for the second or third line that is not UTF-8.
        EXPECT_EQ(r.out.find(warning, 1), std::string::npos);
    }
}

struct refusal_row {
    const char* name;
    std::string bytes;  // of x.cue
    std::vector<std::string> args;  // after --cuesheet x.cue -w t
    std::string line;
    bool hint;  // the command line's fault: the usage hint follows
};

TEST(SheetCharsetCli, RefusalsComeBeforeAnyOutput)
{
    // Plain ASCII, so that in the rows using it only the option can be at fault.
    const std::string good = sheet("Band", "One", "Two");
    const std::vector<refusal_row> rows = {
        {"an unknown character set", good, {"--cuecharset", "NO-SUCH-SET"},
         "--cuecharset: the C library knows no character set NO-SUCH-SET", true},
        {"an empty name", good, {"--cuecharset", ""}, "--cuecharset: the C library knows no character set ", true},
        {"UTF-16 cut inside a character", "\xFF\xFE" + cyrillic16(true) + "T", {},
         "cue sheet x.cue line 9: text cut short inside a UTF-16LE character", false},
        {"an unpaired surrogate", "\xFE\xFF" + utf16(ascii16("FILE \"a.wav\" WAVE\n") + u"\xD800" + u"x", false), {},
         "cue sheet x.cue line 2: bytes that are not UTF-16BE text", false},
        {"bytes that are not the named set", sheet("Band", "One", "T\xFFwo", "\n"), {"--cuecharset", "UTF-8"},
         "cue sheet x.cue line 7: bytes that are not UTF-8 text", false},
        {"a lone lead byte of SHIFT_JIS", sheet("Band", "\x83", "Two", "\r"), {"--cuecharset", "SHIFT_JIS"},
         "cue sheet x.cue line 4: bytes that are not SHIFT_JIS text", false},
    };
    for (const refusal_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("image.wav"), wav_file(sectors_le(150)));
        write_file(dir.file("x.cue"), row.bytes);
        const cli_result r =
            run_cli(std::vector<std::string>{"--cuesheet", "x.cue", "-w", "t"} + row.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: " + row.line + "\n" + (row.hint ? hint : ""));
        // Only the two inputs are left, so no track was created before the refusal.
        EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"image.wav", "x.cue"}));
    }
    // Here the cut comes from --cut and there is no sheet for the character set to apply to, which
    // is refused as a command line error.
    const cli_result alone = run_cli({"--cuecharset", "CP1251", "--cut", "0", "10", "0"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(own_error_lines(alone.err), "tracksaw: error: --cuecharset is for the sheet of --cuesheet\n" + hint);
}

struct round_trip_row {
    const char* name;
    std::vector<std::string> args;  // after --cuesheet x.cue; they write t.cue
    std::string file_line;          // the first FILE line t.cue holds
};

// A name that is not UTF-8 is written into the sheet as its bytes, and the
// sheet, read as Windows-1252, still finds the files it names.
TEST(SheetCharsetCli, SheetsNamingFilesNotInUtf8ReadBack)
{
    const std::string audio = sectors_le(150);
    // The literals are split after \xE9 because a hex escape takes in every hex digit that
    // follows, and the d would become part of it. The byte E9 alone is not UTF-8, so each name
    // must reach t.cue unconverted.
    const std::vector<round_trip_row> rows = {
        {"wav tracks by --name", {"--towav", "--name", "b\xE9" "d %n.wav"}, "FILE \"b\xE9" "d 01.wav\" WAVE\n"},
        {"cdr tracks by -w", {"-w", "b\xE9" "d"}, "FILE \"b\xE9" "d.01\" MOTOROLA\n"},
        {"an image", {"--towav", "--image", "b\xE9" "d.wav"}, "FILE \"b\xE9" "d.wav\" WAVE\n"},
    };
    for (const round_trip_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("image.wav"), wav_file(audio));
        write_file(dir.file("x.cue"), sheet("Band", "One", "Two", "\n"));
        const cli_result split =
            run_cli(std::vector<std::string>{"--cuesheet", "x.cue", "--writecue", "t.cue"} + row.args,
                    {.cwd = dir.path()});
        ASSERT_EQ(split.status, 0) << split.err;
        const std::string written = read_file(dir.file("t.cue"));
        EXPECT_NE(written.find(row.file_line), std::string::npos) << written;

        // The second run reads the sheet the first one wrote and joins its tracks into one wav
        // file.
        const cli_result back =
            run_cli({"--cuesheet", "t.cue", "--towav", "--image", "back.wav"}, {.cwd = dir.path()});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(own_error_lines(back.err), "");
        // Equal to the first image only if every named file was found and its samples were taken
        // in order and in the right byte order, also for the MOTOROLA tracks.
        EXPECT_TRUE(same_bytes(read_file(dir.file("back.wav")), wav_file(audio)));
        // Nothing was read as Windows-1252: the names were found as they are.
        EXPECT_EQ(back.out.find(warning), std::string::npos) << back.out;
    }
}

// One sheet with the files lying beside it; the samples of the written track show which of them
// was opened.
struct found_row {
    const char* name;
    std::string sheet;                                       // of x.cue
    std::vector<std::string> args;                           // after --cuesheet x.cue --towav --name %t.wav
    std::vector<std::pair<std::string, std::string>> files;  // beside it: name, samples
    std::string track;                                       // the track written, as UTF-8
    std::string samples;                                     // its samples, or empty: none written
    bool warned;
};

// A FILE name read from other bytes names its file by those bytes where one
// has them, else by its text; titles keep their text either way.
TEST(SheetCharsetCli, AFileNameReadFromOtherBytesIsFoundByItsBytesOrItsText)
{
    const std::string a = sectors_le(150);
    // Different audio for the second file, so that the row with both names present can tell them
    // apart.
    const std::string b = swap_frames(a);
    const std::string bed = "b\xE9" "d.wav";     // Windows-1252
    const std::string bed8 = "b\xC3\xA9" "d.wav";  // UTF-8
    const std::string dva = "\xC4\xE2\xE0.wav";    // CP1251
    const std::string dva8 = "\xD0\x94\xD0\xB2\xD0\xB0.wav";
    const std::string raz8 = "\xD0\xA0\xD0\xB0\xD0\xB7.wav";  // the title Раз
    const std::string cafe = "Caf\xE9";
    const std::string cafe8 = "Caf\xC3\xA9.wav";
    // The title alone names the output through %t.wav, which keeps how the title was read apart
    // from how the FILE name was matched.
    const auto one_track = [](const std::string& file, const std::string& title) {
        return "FILE \"" + file + "\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"" + title +
               "\"\r\n    INDEX 01 00:00:00\r\n";
    };
    // A warning is due once some text had to be read as Windows-1252. With an ASCII title and a
    // file named by the sheet's own bytes nothing was, so there is none; a title holding E9 brings
    // it even when the file is found by its bytes. Naming CP1251 leaves no guess to warn of.
    const std::vector<found_row> rows = {
        {"from another machine: the file in UTF-8", one_track(bed, cafe), {}, {{bed8, a}}, cafe8, a, true},
        {"as this program writes it: a file of those bytes", one_track(bed, "Cafe"), {}, {{bed, a}}, "Cafe.wav",
         a, false},
        {"both: the bytes the sheet holds win", one_track(bed, "Cafe"), {}, {{bed, a}, {bed8, b}}, "Cafe.wav", a,
         false},
        {"the file by its bytes, the title read as Windows-1252", one_track(bed, cafe), {}, {{bed, a}}, cafe8, a,
         true},
        {"after a UTF-8 mark", "\xEF\xBB\xBF" + one_track(bed, "Cafe"), {}, {{bed, a}}, "Cafe.wav", a, false},
        {"CP1251 named: the file in UTF-8", one_track(dva, "\xD0\xE0\xE7"), {"--cuecharset", "CP1251"},
         {{dva8, a}}, raz8, a, false},
        {"CP1251 named: a file of those bytes", one_track(dva, "\xD0\xE0\xE7"), {"--cuecharset", "CP1251"},
         {{dva, a}}, raz8, a, false},
        {"neither", one_track(bed, "Cafe"), {}, {}, "Cafe.wav", "", true},
    };
    for (const found_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        // Grows into the full list of files expected in the folder; the track is added only on
        // success, so a failed run must leave nothing new.
        std::vector<std::string> present = {"x.cue"};
        for (const auto& [name, samples] : row.files) {
            write_file(dir.file(name), wav_file(samples));
            present.push_back(name);
        }
        write_file(dir.file("x.cue"), row.sheet);
        const cli_result r =
            run_cli(std::vector<std::string>{"--cuesheet", "x.cue", "--towav", "--name", "%t.wav"} + row.args,
                    {.cwd = dir.path()});
        EXPECT_EQ(r.out.compare(0, warning.size(), warning) == 0, row.warned) << r.out;
        if (row.samples.empty()) {
            EXPECT_EQ(r.status, 3);
            // With no file under either name, the error gives the name as text in UTF-8, not the
            // sheet's bytes.
            EXPECT_EQ(own_error_lines(r.err),
                      "tracksaw: error: opening file " + bed8 + " (No such file or directory)\n");
        } else {
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(own_error_lines(r.err), "");
            EXPECT_TRUE(same_bytes(read_file(dir.file(row.track)), wav_file(row.samples)));
            present.push_back(row.track);
        }
        // The names were added in the order they were made, while folder_files is compared in
        // sorted order.
        std::sort(present.begin(), present.end());
        EXPECT_EQ(folder_files(dir.path()), present);
    }
}

}  // namespace
