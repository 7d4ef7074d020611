// Track files end to end: their names (--name), the cue sheet and TOC that
// describe them (--writecue, --writetoc, read back by cdrdao), the Red Book
// warnings, a round trip from a cue sheet, and --noclobber.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/cue_fixtures.h"
#include "layout/peer_tools.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

using cue_fixtures::lines;
using cue_fixtures::msf;

// Bytes in one CD audio sector: 588 stereo frames of 4 bytes. Lengths here are counted in sectors,
// 75 to the second, and multiplied by this where bytes are wanted.
constexpr long sector = 2352;
// Follows the error line when a command line is refused with exit status 2. A --noclobber stop,
// status 3, is expected without it.
const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";

// The folder as the program sees it: symbolic links in the scratch path resolved.
std::string real_path(const std::string& path)
{
    // realpath needs room for the longest path the platform allows, 4096 bytes on Linux. If it
    // fails the path is returned as given. Either way the result is a std::string of its own, so
    // nothing points into this local buffer.
    char buffer[4096];
    return realpath(path.c_str(), buffer) != nullptr ? buffer : path;
}

// Tests call this a second time to get the bytes they expect, so equal counts must give equal
// bytes.
std::string cdr_of(long sectors)
{
    // The fixture makes little-endian samples while cdr is big endian, hence the swap.
    return swap_bytes(sectors_le(static_cast<std::size_t>(sectors)));
}

// Cutting 700 sectors at 0 and 300, with a closing 0 for the end of the input, leaves tracks of
// 300 and 400. The first is exactly 4 seconds (300 / 75), the shortest length that draws no Red
// Book warning.
TEST(TrackFilesCli, CueSheetAndTocOfCutTracks)
{
    // The run gets this folder as its working directory, so the short names on the command line
    // and the dir.file() paths in the checks mean the same files.
    const scratch_dir dir;
    const std::string cdr = cdr_of(700);
    write_file(dir.file("in.cdr"), cdr);
    // The folder has to be there before the run, since the cue sheet is to be written into it.
    ASSERT_EQ(run_shell("mkdir '" + dir.file("sub") + "'"), 0);
    // The cue sheet lies in a folder the tracks are not in: absolute names;
    // the TOC beside them: relative names.
    const cli_result r = run_cli({"--incdr", "-r", "in.cdr", "-w", "t", "--writecue", "sub/a.cue", "--writetoc",
                                  "b.toc", "--cut", "0", "300", "0"},
                                 {.cwd = dir.path()});
    // An ASSERT, not an EXPECT: after a failed run the files compared below would be absent and
    // only add noise.
    ASSERT_EQ(r.status, 0) << r.err;
    // The names in the sheet have links resolved, so comparing with dir.path() itself would fail
    // wherever the scratch folder is reached through a symbolic link.
    const std::string abs = real_path(dir.path());
    // Each track has a FILE of its own, so every INDEX 01 is 00:00:00, not the track's place in
    // the input. MOTOROLA is the cue sheet's word for big-endian samples.
    EXPECT_EQ(read_file(dir.file("sub/a.cue")),
              lines({"FILE \"" + abs + "/t.01\" MOTOROLA", "  TRACK 01 AUDIO", "    INDEX 01 00:00:00",
                     "FILE \"" + abs + "/t.02\" MOTOROLA", "  TRACK 02 AUDIO", "    INDEX 01 00:00:00"}));
    // The 0 after each name is the start within that file: a track is used from its first sample.
    EXPECT_EQ(read_file(dir.file("b.toc")),
              lines({"CD_DA", "", "TRACK AUDIO", "FILE \"t.01\" 0", "", "TRACK AUDIO", "FILE \"t.02\" 0"}));
    // After the last track's statistics, before the totals; no Red Book fault.
    EXPECT_EQ(run_messages(r.out), opening_r("in.cdr") + opening_w("t.01") + track_stats(300 * sector, "t.01", true) +
                                       opening_w("t.02") + track_stats(400 * sector, "t.02", true) +
                                       "Wrote cue sheet:   sub/a.cue\nWrote TOC file:    b.toc\n" +
                                       totals(700 * sector, true));

    // GTEST_SKIP returns from the test, so the comparisons that need no outside program have to
    // stay above this point.
    if (!have_program("cdrdao"))
        GTEST_SKIP() << "cdrdao is not installed: the TOC is not read back";
    std::string out;
    std::string err;
    // Here cdrdao reads the audio files that the TOC names, so a wrong name or an unreadable file
    // fails; show-toc then gives the layout as cdrdao understood it.
    ASSERT_EQ(peer::tool(dir, "cdrdao read-test b.toc", &out, &err), 0) << err;
    ASSERT_EQ(peer::tool(dir, "cdrdao show-toc b.toc", &out, &err), 0) << err;
    const std::vector<peer::shown_track> shown = peer::show_toc(out);
    // Must be an ASSERT, because the next lines index both entries.
    ASSERT_EQ(shown.size(), 2u) << out;
    EXPECT_EQ(shown[0].end - shown[0].start, 300);
    EXPECT_EQ(shown[1].end - shown[1].start, 400);
}

// The word after the file name in a cue sheet tells a reader how to take the bytes, so it has to
// follow the format and byte order really written.
TEST(TrackFilesCli, FileTypesFollowTheOutputFormat)
{
    // One run: the arguments added to the common command line, and the type and file name that its
    // sheet must then show.
    struct row {
        std::vector<std::string> args;
        std::string type;
        std::string file;  // of track 1
    };
    // Raw output is big endian by default and so has the same type as cdr; -o turns it to little
    // endian, which a cue sheet calls BINARY. The template %n.wav gives 01.wav, whereas -w t gives
    // t.01 even for wav output.
    const row rows[] = {
        {{"-w", "t"}, "MOTOROLA", "t.01"},
        {{"--toraw", "-w", "t"}, "MOTOROLA", "t.01"},
        {{"--toraw", "-o", "-w", "t"}, "BINARY", "t.01"},
        {{"--towav", "--name", "%n.wav"}, "WAVE", "01.wav"},
        {{"--towav", "-w", "t"}, "WAVE", "t.01"},  // a cue sheet cares not for the name
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.args.back());
        const scratch_dir dir;
        write_file(dir.file("in.cdr"), cdr_of(10));
        // The vector type is spelled out because a bare braced list cannot be an operand of +.
        const cli_result r = run_cli(std::vector<std::string>{"--incdr", "-r", "in.cdr", "--writecue", "x.cue"} + rw.args,
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Sheet and track share a folder here, so the name is relative, unlike the absolute one
        // for a sheet in another folder.
        EXPECT_EQ(read_file(dir.file("x.cue")),
                  lines({"FILE \"" + rw.file + "\" " + rw.type, "  TRACK 01 AUDIO", "    INDEX 01 00:00:00"}));
    }
}

// The cuts at 0, 299 and 300 split 500 sectors into 299, 1 and 200. The first is one sector short
// of 4 seconds, which pins the limit from below; the last shows that a track ended by the input is
// measured too.
TEST(TrackFilesCli, RedBookWarningsFollowTheLastTrack)
{
    const scratch_dir dir;
    write_file(dir.file("in.cdr"), cdr_of(500));
    const cli_result r = run_cli({"--incdr", "-r", "in.cdr", "-w", "t", "--writecue", "x.cue", "--cut", "0", "299",
                                  "300", "0"},
                                 {.cwd = dir.path()});
    // The warnings do not change the exit status.
    ASSERT_EQ(r.status, 0) << r.err;
    // The order matters as much as the text: statistics of all tracks, then the cue sheet line,
    // then one warning for each short track, then the totals.
    EXPECT_EQ(run_messages(r.out), opening_r("in.cdr") + opening_w("t.01") + track_stats(299 * sector, "t.01", true) +
                                       opening_w("t.02") + track_stats(sector, "t.02", true) + opening_w("t.03") +
                                       track_stats(200 * sector, "t.03", true) + "Wrote cue sheet:   x.cue\n" +
                                       "Red Book: track 01 is shorter than 4 seconds\n"
                                       "Red Book: track 02 is shorter than 4 seconds\n"
                                       "Red Book: track 03 is shorter than 4 seconds\n" +
                                       totals(500 * sector, true));
    EXPECT_TRUE(file_exists(dir.file("x.cue")));  // still written
}

// Cue sheet in, tracks and a cue sheet and TOC out: every written file holds
// its track of the sheet, and what the written sheets list has those lengths.
TEST(TrackFilesCli, RoundTripFromACueSheet)
{
    const scratch_dir dir;
    // Twenty seconds, 20 * 75 = 1500 sectors.
    const long image = msf(0, 20, 0);
    // Kept as little-endian samples, the form a wav file holds, so that the expected tracks can be
    // sliced from it below.
    const std::string le = sectors_le(static_cast<std::size_t>(image));
    write_file(dir.file("album.wav"), wav_file(le));
    // The sheet gathers the awkward cases: audio before the first INDEX 01, a slash in a title, a
    // pregap that lies in the image (track 2), one that does not (track 3's PREGAP), and a title
    // byte, E9, that is ISO-8859-1 and not valid UTF-8.
    write_file(dir.file("album.cue"),
               lines({"CATALOG 0724384260927", "PERFORMER \"The Band\"", "TITLE \"Album\"",
                      "FILE \"album.wav\" WAVE", "TRACK 01 AUDIO", "TITLE \"Intro/Theme\"", "ISRC GBAYE9900001",
                      "INDEX 00 00:00:00", "INDEX 01 00:00:40", "TRACK 02 AUDIO", "TITLE \"Song\"", "FLAGS DCP",
                      "INDEX 00 00:05:00", "INDEX 01 00:06:00", "TRACK 03 AUDIO", "TITLE \"Caf\xE9\"",
                      "PREGAP 00:01:00", "INDEX 01 00:12:00"}));
    // No --cut is given: the cue sheet supplies the cuts, and its titles fill %t. The output is
    // cdr, as no other format is asked for.
    const cli_result r = run_cli({"--cuesheet", "album.cue", "--name", "%n %t.cdr", "--writecue", "out.cue",
                                  "--writetoc", "out.toc"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The report shows the template as typed, not the names made from it.
    EXPECT_EQ(report_value(r.out, "Output filename:    "), "%n %t.cdr");
    // Append mode; the 40 sectors before track 1's INDEX 01 are its pregap.
    struct want_track {
        int number;
        std::string file;
        // Sector range in the image, with `to` exclusive.
        long from;
        long to;
    };
    // Each file runs from one INDEX 01 to the next, so track 2's second of pregap, 00:05:00 to
    // 00:06:00, closes file 1: sectors 0 to 450, 450 to 900 and 900 to 1500. In names the slash
    // becomes an underscore and E9 becomes the UTF-8 pair C3 A9.
    const std::vector<want_track> want = {{1, "01 Intro_Theme.cdr", 0, msf(0, 6, 0)},
                                          {2, "02 Song.cdr", msf(0, 6, 0), msf(0, 12, 0)},
                                          {3, "03 Caf\xC3\xA9.cdr", msf(0, 12, 0), image}};
    // Sector numbers become byte offsets into the image. The slice is swapped because the image is
    // little endian and the tracks are cdr.
    for (const want_track& t : want)
        EXPECT_TRUE(same_bytes(read_file(dir.file(t.file)),
                               swap_bytes(le.substr(static_cast<std::size_t>(t.from * sector),
                                                    static_cast<std::size_t>((t.to - t.from) * sector)))))
            << t.file;
    // Track 2 spans two files: its INDEX 00 is still 00:05:00 because file 1 starts where the
    // image does, while its INDEX 01 opens file 2 at zero. PREGAP stays a PREGAP since no file
    // holds that audio. The title keeps its slash, which only the file name had to lose.
    EXPECT_EQ(read_file(dir.file("out.cue")),
              lines({"CATALOG 0724384260927", "TITLE \"Album\"", "PERFORMER \"The Band\"",
                     "FILE \"01 Intro_Theme.cdr\" MOTOROLA", "  TRACK 01 AUDIO", "    TITLE \"Intro/Theme\"",
                     "    ISRC GBAYE9900001", "    INDEX 00 00:00:00", "    INDEX 01 00:00:40", "  TRACK 02 AUDIO",
                     "    TITLE \"Song\"", "    FLAGS DCP", "    INDEX 00 00:05:00", "FILE \"02 Song.cdr\" MOTOROLA",
                     "    INDEX 01 00:00:00", "FILE \"03 Caf\xC3\xA9.cdr\" MOTOROLA", "  TRACK 03 AUDIO",
                     "    TITLE \"Caf\xC3\xA9\"", "    PREGAP 00:01:00", "    INDEX 01 00:00:00"}));

    if (!have_program("cdrdao"))
        GTEST_SKIP() << "cdrdao is not installed: the TOC is not read back";
    std::string out;
    std::string err;
    ASSERT_EQ(peer::tool(dir, "cdrdao read-test out.toc", &out, &err), 0) << err;
    ASSERT_EQ(peer::tool(dir, "cdrdao show-toc out.toc", &out, &err), 0) << err;
    const std::vector<peer::shown_track> shown = peer::show_toc(out);
    ASSERT_EQ(shown.size(), 3u) << out;
    // The sheet's track lengths: INDEX 01 to the next track's first index;
    // the audio before INDEX 01 and track 3's PREGAP as pregaps.
    EXPECT_EQ(shown[0].pregap, 40);
    // From sector 40 to track 2's INDEX 00 at 375, so 335 sectors.
    EXPECT_EQ(shown[0].end - shown[0].start, msf(0, 5, 0) - 40);
    // The second between track 2's INDEX 00 and INDEX 01, audio that lies at the end of the first
    // file.
    EXPECT_EQ(shown[1].pregap, 75);
    EXPECT_EQ(shown[1].end - shown[1].start, msf(0, 6, 0));
    // One second again, but this time from the PREGAP line, so it adds to the disc without being
    // in any file.
    EXPECT_EQ(shown[2].pregap, 75);
    // 1500 - 900 = 600 sectors, up to the end of the image.
    EXPECT_EQ(shown[2].end - shown[2].start, image - msf(0, 12, 0));
}

// REM lines, songwriters and the disc's performer go where the sheets that
// are written keep them; CD-TEXT gets them in ISO-8859-1.
TEST(TrackFilesCli, TheTextOfTheSheetIsCarried)
{
    const scratch_dir dir;
    // Twelve seconds, cut at six: two tracks of 450 sectors, both long enough to need no Red Book
    // warning.
    write_file(dir.file("image.wav"), wav_file(sectors_le(900)));
    // Track 1 has no performer of its own and track 2 has no songwriter, to show which of the two
    // is filled in from the disc. The album title holds an em dash in UTF-8, a character
    // ISO-8859-1 lacks.
    write_file(dir.file("x.cue"),
               lines({"REM GENRE Rock", "REM DATE 1999", "REM DISCID 5B0C1A07", "REM COMMENT \"EAC, secure\"",
                      "PERFORMER \"The Band\"", "SONGWRITER \"Disc Writer\"", "TITLE \"Album \xE2\x80\x94 Live\"",
                      "FILE \"image.wav\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"One\"",
                      "    SONGWRITER \"Writer One\"", "    REM COMPOSER \"Someone\"", "    INDEX 01 00:00:00",
                      "  TRACK 02 AUDIO", "    TITLE \"Two\"", "    PERFORMER \"Guest\"", "    INDEX 01 00:06:00"}));
    // --towav is needed with this template: a name ending in .wav is refused while the output is
    // cdr.
    const cli_result r = run_cli({"--cuesheet", "x.cue", "--towav", "--name", "%n %p - %t.wav", "--writecue",
                                  "out.cue", "--writetoc", "out.toc"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole folder is compared, so a stray extra file would fail too. Track 1 has no
    // performer, so %p takes the disc's.
    EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"01 The Band - One.wav", "02 Guest - Two.wav",
                                                                  "image.wav", "out.cue", "out.toc", "x.cue"}));
    // The cue sheet repeats only what each track had: no PERFORMER line appears for track 1,
    // although its file name uses the disc's. The em dash stays as it was.
    EXPECT_EQ(read_file(dir.file("out.cue")),
              lines({"REM GENRE Rock", "REM DATE 1999", "REM DISCID 5B0C1A07", "REM COMMENT \"EAC, secure\"",
                     "TITLE \"Album \xE2\x80\x94 Live\"", "PERFORMER \"The Band\"", "SONGWRITER \"Disc Writer\"",
                     "FILE \"01 The Band - One.wav\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"One\"",
                     "    SONGWRITER \"Writer One\"", "    REM COMPOSER \"Someone\"", "    INDEX 01 00:00:00",
                     "FILE \"02 Guest - Two.wav\" WAVE", "  TRACK 02 AUDIO", "    TITLE \"Two\"",
                     "    PERFORMER \"Guest\"", "    INDEX 01 00:00:00"}));
    // Builds one LANGUAGE block for the disc or a track. All three lines are present in each
    // block, an empty text included.
    const auto language = [](const std::string& title, const std::string& performer, const std::string& writer) {
        return std::vector<std::string>{"  LANGUAGE 0 {", "    TITLE \"" + title + "\"",
                                        "    PERFORMER \"" + performer + "\"", "    SONGWRITER \"" + writer + "\"",
                                        "  }"};
    };
    // The em dash turns into a plain hyphen. Track 1's missing performer is filled with the
    // disc's, but track 2's missing songwriter stays empty and does not become "Disc Writer". The
    // REM lines have no place here.
    EXPECT_EQ(read_file(dir.file("out.toc")),
              lines(std::vector<std::string>{"CD_DA", "", "CD_TEXT {", "  LANGUAGE_MAP {", "    0 : EN", "  }"} +
                    language("Album - Live", "The Band", "Disc Writer") +
                    std::vector<std::string>{"}", "", "TRACK AUDIO", "CD_TEXT {"} +
                    language("One", "The Band", "Writer One") +
                    std::vector<std::string>{"}", "FILE \"01 The Band - One.wav\" 0", "", "TRACK AUDIO", "CD_TEXT {"} +
                    language("Two", "Guest", "") + std::vector<std::string>{"}", "FILE \"02 Guest - Two.wav\" 0"}));
    if (!have_program("cdrdao"))
        GTEST_SKIP() << "cdrdao is not installed: the TOC is not read back";
    std::string out;
    std::string err;
    EXPECT_EQ(peer::tool(dir, "cdrdao read-test out.toc", &out, &err), 0) << err;
}

TEST(TrackFilesCli, NameTemplates)
{
    const scratch_dir dir;
    write_file(dir.file("in.cdr"), cdr_of(30));
    // A template is a named output: messages on standard output, more than
    // one track allowed, the report showing the template.
    const cli_result r = run_cli({"--incdr", "-r", "in.cdr", "--name", "song %n.cdr", "--cut", "0", "10", "0"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Empty error output shows that the messages did not move to standard error, where they could
    // not be compared below.
    EXPECT_EQ(own_error_lines(r.err), "");
    EXPECT_EQ(report_value(r.out, "Output filename:    "), "song %n.cdr");
    EXPECT_EQ(run_messages(r.out), opening_r("in.cdr") + opening_w("song 01.cdr") +
                                       track_stats(10 * sector, "song 01.cdr", true) + opening_w("song 02.cdr") +
                                       track_stats(20 * sector, "song 02.cdr", true) + totals(30 * sector, true));
    // Track 2 is the rest of the input from sector 10 on, 20 sectors, unchanged because input and
    // output are both cdr.
    EXPECT_EQ(read_file(dir.file("song 02.cdr")), cdr_of(30).substr(10 * sector));

    // One track needs no %n; an extension that names the output format, or
    // none, is taken in any case.
    const cli_result one = run_cli({"--incdr", "-r", "in.cdr", "--name", "whole.CDR"}, {.cwd = dir.path()});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(read_file(dir.file("whole.CDR")), cdr_of(30));
    // Only the last extension counts: x.wav.bin ends in .bin, which names no format, so cdr output
    // may use it. A silence mode writes no audio, so x.wav passes there without --towav. The first
    // element spells out its type so that the type of the list can be deduced.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--towav", "--name", "x.wav"}, {"--toraw", "--name", "x.raw"},
          {"--name", "x.wav.bin"}, {"--silencecuts", "--name", "x.wav"}}) {
        SCOPED_TRACE(args.back());
        const cli_result named =
            run_cli(std::vector<std::string>{"--incdr", "-r", "in.cdr"} + args, {.cwd = dir.path()});
        EXPECT_EQ(named.status, 0) << named.err;
        EXPECT_TRUE(file_exists(dir.file(args.back())));
    }
}

// A command line that must be refused: a label for the failure trace, the arguments added to the
// common ones, and the error text without its "tracksaw: error: " prefix.
struct refusal_row {
    const char* name;
    std::vector<std::string> args;
    std::string line;
};

// A refusal has to come from the options alone, before an output file is opened, or a mistyped
// command could leave half a result behind.
TEST(TrackFilesCli, RefusalsComeBeforeAnyOutput)
{
    // Makes two tracks of the 30 sectors, 10 and 20, for the rows whose rule depends on more than
    // one track or on a numbered name such as t.01.
    const std::vector<std::string> cut = {"--cut", "0", "10", "0"};
    // The extension check ignores case but reports in lower case: a.RAW is told about .raw, a.Wav
    // about .wav. In the last row the cuts have neither -w nor --name, so both tracks would go to
    // standard output.
    const std::vector<refusal_row> rows = {
        {"--name and an output name", {"--name", "%n", "-w", "t"},
         "--name and an output file name can not be used together"},
        {"--name and a second file name", {"--name", "%n", "t"},
         "--name and an output file name can not be used together"},
        {"no %n for many tracks", std::vector<std::string>{"--name", "%t.cdr"} + cut,
         "--name: the name template needs %n when more than one track is written"},
        {"unknown escape", {"--name", "%x"}, "--name: unknown escape %x in the name template (%n, %t, %p or %%)"},
        {"cue sheet named -", {"-w", "t", "--writecue", "-"}, "--writecue takes a file name, not -"},
        {"TOC named -", {"-w", "t", "--writetoc", "-"}, "--writetoc takes a file name, not -"},
        {"cue sheet without track files", {"--writecue", "x.cue"},
         "--writecue needs a run that writes track files (--outfile or --name)"},
        {"TOC of a silence mode's text", {"--silencecuts", "-w", "t", "--writetoc", "x.toc"},
         "--writetoc needs a run that writes track files (--outfile or --name)"},
        {"TOC of little-endian raw", {"--toraw", "-o", "-w", "t", "--writetoc", "x.toc"},
         "--writetoc: cdrdao reads raw tracks as big endian only (leave out -o)"},
        {"TOC of wav not named .wav", std::vector<std::string>{"--towav", "-w", "t", "--writetoc", "x.toc"} + cut,
         "--writetoc: cdrdao reads a wav file only under a name ending in .wav: t.01"},
        {"cdr named .wav", {"--name", "a.wav", "--writetoc", "x.toc"},
         "--name ends in .wav but the output is cdr: add --towav"},
        {"wav named .cdr", std::vector<std::string>{"--towav", "--name", "%n.cdr"} + cut,
         "--name ends in .cdr but the output is wav: add --tocdr"},
        {"cdr named .RAW", {"--name", "a.RAW"}, "--name ends in .raw but the output is cdr: add --toraw"},
        {"raw named .wav", {"--toraw", "-o", "--name", "a.Wav"}, "--name ends in .wav but the output is raw: add --towav"},
        {"a name a sheet cannot hold", {"--name", "a\"b", "--writecue", "x.cue"},
         "--writecue: a file name with a double quote or line break cannot be written: a\"b"},
        {"more than one track to standard output", cut, "can not cut more than 1 part to stdout"},
    };
    for (const refusal_row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, so that a file left by one refusal cannot be blamed on the
        // next.
        const scratch_dir dir;
        write_file(dir.file("in.cdr"), cdr_of(30));
        const cli_result r = run_cli(std::vector<std::string>{"--incdr", "-r", "in.cdr"} + row.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 2);
        // Compared whole: exactly one error and then the hint, so a second complaint about the
        // same command line also fails.
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: " + row.line + "\n" + hint);
        EXPECT_EQ(folder_files(dir.path()), std::vector<std::string>{"in.cdr"});
    }
}

// The check covers all names the options could lead to, before the first is written; a clash on
// the last file must not leave the earlier ones behind.
TEST(TrackFilesCli, NoclobberChecksEveryFileTheRunMayWrite)
{
    // The file already in the way, and the arguments that would lead the run to write it.
    struct row {
        const char* existing;
        std::vector<std::string> args;
    };
    // Four cut points name three tracks, 0 to 10, 10 to 20 and 20 to 30, but the input has 15
    // sectors and ends inside the second.
    const std::vector<std::string> tracks = {"-w", "t", "--writecue", "x.cue", "--writetoc", "x.toc",
                                             "--cut", "0", "10", "20", "30"};
    // The last row clashes on its second name only: "n 01" is free, yet it must not be written.
    // The silence modes are held to the same rule, for the plot as for the numbered text file.
    const row rows[] = {
        {"t.01", tracks},
        {"t.03", tracks},  // beyond the end of this input, yet a track the run may write
        {"x.cue", tracks},
        {"x.toc", tracks},
        {"plot.svg", {"--silencecuts", "--silenceplot", "plot.svg"}},
        {"s.01", {"--silencecuts", "-w", "s"}},
        {"n 02", {"--name", "n %n", "--cut", "0", "5", "0"}},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.existing);
        const scratch_dir dir;
        write_file(dir.file("in.cdr"), cdr_of(15));
        write_file(dir.file(rw.existing), "keep");
        const cli_result r = run_cli(std::vector<std::string>{"--incdr", "-r", "in.cdr", "--noclobber"} + rw.args,
                                     {.cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        // No usage hint follows here: the command line was fine, the folder was not.
        EXPECT_EQ(own_error_lines(r.err), std::string("tracksaw: error: file exists: ") + rw.existing + "\n");
        EXPECT_EQ(read_file(dir.file(rw.existing)), "keep");
        std::vector<std::string> expected = {"in.cdr", rw.existing};
        // The folder list is compared position by position, so the expected names have to be in
        // sorted order as well.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder_files(dir.path()), expected);
    }
    // A dangling link is a name a write would go through.
    const scratch_dir dir;
    write_file(dir.file("in.cdr"), cdr_of(15));
    // A check that follows the link would find nothing and let the run go on; opening t.01 for
    // writing would then create "nowhere".
    ASSERT_EQ(symlink("nowhere", dir.file("t.01").c_str()), 0);
    const cli_result r = run_cli({"--incdr", "-r", "in.cdr", "--noclobber", "-w", "t"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(file_exists(dir.file("nowhere")));
    // Without anything in the way the run writes as usual.
    const cli_result fine = run_cli({"--incdr", "-r", "in.cdr", "--noclobber", "-w", "u"}, {.cwd = dir.path()});
    // The link t.01 is still in the folder, but this run writes u.01, and only its own names
    // count.
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(read_file(dir.file("u.01")), cdr_of(15));
}

}  // namespace
