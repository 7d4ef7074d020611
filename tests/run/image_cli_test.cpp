// --image writes the run's audio to one file of exactly its name, and the
// sheets written describe it as an image: a sheet of track files read back
// gives the image they were split from, with its sheet; a rip of a file per
// track becomes one image; times given to --cut become its tracks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/cue_fixtures.h"
#include "layout/peer_tools.h"
#include "run/join_fixtures.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/same_bytes.h"

namespace {

using cue_fixtures::lines;
using cue_fixtures::msf;
using join_fixtures::distinct_pcm;
using join_fixtures::sector;

// An image whose sheet has a pregap before track 1, INDEX 00 before track 2
// and an INDEX 02 in it, a PREGAP, texts and remarks, and a partial last
// sector.
const std::vector<std::string>& image_sheet_lines()
{
    static const std::vector<std::string> sheet = {
        "REM GENRE Rock", "TITLE \"The Album\"", "PERFORMER \"The Band\"", "FILE \"image.wav\" WAVE",
        "  TRACK 01 AUDIO", "    TITLE \"One\"", "    INDEX 00 00:00:00", "    INDEX 01 00:01:00",
        "  TRACK 02 AUDIO", "    TITLE \"Two\"", "    PERFORMER \"A Guest\"", "    INDEX 00 00:05:20",
        "    INDEX 01 00:06:00", "    INDEX 02 00:07:10", "  TRACK 03 AUDIO", "    TITLE \"Three\"",
        "    PREGAP 00:02:00", "    INDEX 01 00:09:00"};
    return sheet;
}

// Split by its sheet into wav tracks with a sheet of them, the tracks read
// back by that sheet into an image: the image's bytes, and a sheet of one
// FILE that says what the image's own said, in either gap mode.
TEST(ImageCli, TrackFilesAndTheirSheetComeBackAsTheImage)
{
    const scratch_dir dir;
    const std::string image = wav_file(distinct_pcm(msf(0, 11, 0) * sector + 1176, 5));
    write_file(dir.file("image.wav"), image);
    write_file(dir.file("image.cue"), lines(image_sheet_lines()));
    std::vector<std::string> expected = image_sheet_lines();
    expected[3] = "FILE \"img.wav\" WAVE";
    for (const char* mode : {"append", "prepend"}) {
        SCOPED_TRACE(mode);
        const std::string sub = mode;
        ASSERT_EQ(run_shell("mkdir '" + dir.file(sub) + "'"), 0);
        const cli_result split = run_cli({"--cuesheet", "../image.cue", "--gaps", mode, "--towav", "--name",
                                          "%n %t.wav", "--writecue", "tracks.cue"},
                                         {.cwd = dir.file(sub)});
        ASSERT_EQ(split.status, 0) << split.err;
        const cli_result back = run_cli({"--cuesheet", "tracks.cue", "--towav", "--image", "img.wav", "--writecue",
                                         "img.cue"},
                                        {.cwd = dir.file(sub)});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_TRUE(same_bytes(read_file(dir.file(sub + "/img.wav")), image));
        EXPECT_EQ(read_file(dir.file(sub + "/img.cue")), lines(expected));
        // Each track file is opened as its turn comes.
        for (const char* name : {"01 One.wav", "02 Two.wav", "03 Three.wav"})
            EXPECT_NE(back.out.find(std::string("Opening file(r):   ") + name + "\n"), std::string::npos) << name;
    }
}

// EAC's sheet of a file per track, gaps appended: INDEX 00 of a track in the
// file before its own, CRLF lines, its remarks. The files make one image
// with a sheet of one FILE; split again in append mode they are the files
// again.
TEST(ImageCli, AnEacRipOfSeparateFilesBecomesOneImage)
{
    const scratch_dir dir;
    const std::vector<long> sectors = {msf(0, 4, 10), msf(0, 5, 0), msf(0, 4, 30)};
    const std::vector<std::string> names = {"01 - Intro.wav", "02 - Song.wav", "03 - Outro.wav"};
    std::string all;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string data = distinct_pcm(sectors[k] * sector, static_cast<int>(k));
        write_file(dir.file(names[k]), wav_file(data));
        all += data;
    }
    const std::vector<std::string> rip = {
        "REM GENRE Pop", "REM DATE 1999", "REM DISCID 2A0B3C04", "REM COMMENT \"ExactAudioCopy v1.6\"",
        "PERFORMER \"Artist\"", "TITLE \"Album\"", "FILE \"01 - Intro.wav\" WAVE", "  TRACK 01 AUDIO",
        "    TITLE \"Intro\"", "    PERFORMER \"Artist\"", "    INDEX 01 00:00:00", "  TRACK 02 AUDIO",
        "    TITLE \"Song\"", "    PERFORMER \"Artist\"", "    INDEX 00 00:02:10", "FILE \"02 - Song.wav\" WAVE",
        "    INDEX 01 00:00:00", "  TRACK 03 AUDIO", "    TITLE \"Outro\"", "    PERFORMER \"Artist\"",
        "    INDEX 00 00:03:00", "FILE \"03 - Outro.wav\" WAVE", "    INDEX 01 00:00:00"};
    std::string crlf;
    for (const std::string& line : rip)
        crlf += line + "\r\n";
    write_file(dir.file("rip.cue"), crlf);

    const cli_result r = run_cli({"--cuesheet", "rip.cue", "--towav", "--image", "img.wav", "--writecue", "img.cue"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("img.wav")), wav_file(all)));
    EXPECT_EQ(read_file(dir.file("img.cue")),
              lines({"REM GENRE Pop", "REM DATE 1999", "REM DISCID 2A0B3C04", "REM COMMENT \"ExactAudioCopy v1.6\"",
                     "TITLE \"Album\"", "PERFORMER \"Artist\"", "FILE \"img.wav\" WAVE", "  TRACK 01 AUDIO",
                     "    TITLE \"Intro\"", "    PERFORMER \"Artist\"", "    INDEX 01 00:00:00", "  TRACK 02 AUDIO",
                     "    TITLE \"Song\"", "    PERFORMER \"Artist\"", "    INDEX 00 00:02:10",
                     "    INDEX 01 00:04:10", "  TRACK 03 AUDIO", "    TITLE \"Outro\"", "    PERFORMER \"Artist\"",
                     "    INDEX 00 00:07:10", "    INDEX 01 00:09:10"}));

    ASSERT_EQ(run_shell("mkdir '" + dir.file("again") + "'"), 0);
    const cli_result split = run_cli({"--cuesheet", "../rip.cue", "--towav", "--name", "t%n.wav"},
                                     {.cwd = dir.file("again")});
    ASSERT_EQ(split.status, 0) << split.err;
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_TRUE(same_bytes(read_file(dir.file("again/t0" + std::to_string(k + 1) + ".wav")),
                               read_file(dir.file(names[k]))))
            << names[k];
}

// A file of a sheet that starts inside a sector moves its indexes to the
// nearest sector, with the line that says so.
TEST(ImageCli, AFileStartingInsideASectorMovesItsIndexes)
{
    const scratch_dir dir;
    const std::string a = distinct_pcm(3 * sector + 1500, 1);
    const std::string b = distinct_pcm(4 * sector, 2);
    write_file(dir.file("a.wav"), wav_file(a));
    write_file(dir.file("b.wav"), wav_file(b));
    write_file(dir.file("x.cue"), lines({"FILE a.wav WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "FILE b.wav WAVE",
                                         "TRACK 02 AUDIO", "INDEX 01 00:00:00", "INDEX 02 00:00:02"}));
    const cli_result r = run_cli({"--cuesheet", "x.cue", "--toraw", "-o", "--image", "x.raw", "--writecue", "o.cue"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("x.raw")), a + b));
    EXPECT_EQ(read_file(dir.file("o.cue")), lines({"FILE \"x.raw\" BINARY", "  TRACK 01 AUDIO", "    INDEX 01 00:00:00",
                                                   "  TRACK 02 AUDIO", "    INDEX 01 00:00:04", "    INDEX 02 00:00:06"}));
    EXPECT_NE(r.out.find("input b.wav starts 1500 bytes into a sector: its track starts at 00:00:04 in the sheet\n"),
              std::string::npos)
        << r.out;
}

// The cut numbers of --cut bound the image and, but the last, start its
// tracks; the TOC and the cue sheet say so, and cdrdao reads them.
TEST(ImageCli, TimesGivenToCutBecomeTheImagesTracks)
{
    const scratch_dir dir;
    const std::string data = distinct_pcm(msf(0, 30, 0) * sector, 7);
    const cli_result r = run_cli({"--towav", "--image", "img.wav", "--writecue", "img.cue", "--writetoc", "img.toc",
                                  "--cut", "0:01", "0:10", "0:20.40", "0:29"},
                                 {.in = input_mode::file, .input = wav_file(data), .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    const long from = msf(0, 1, 0);
    const long to = msf(0, 29, 0);
    EXPECT_TRUE(same_bytes(read_file(dir.file("img.wav")),
                           wav_file(data.substr(static_cast<std::size_t>(from * sector),
                                                static_cast<std::size_t>((to - from) * sector)))));
    EXPECT_EQ(read_file(dir.file("img.cue")),
              lines({"FILE \"img.wav\" WAVE", "  TRACK 01 AUDIO", "    INDEX 01 00:00:00", "  TRACK 02 AUDIO",
                     "    INDEX 01 00:09:00", "  TRACK 03 AUDIO", "    INDEX 01 00:19:40"}));
    EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"img.cue", "img.toc", "img.wav"}));
    if (!have_program("cdrdao"))
        GTEST_SKIP() << "cdrdao is not installed: the TOC was not read";
    std::string out;
    std::string err;
    ASSERT_EQ(peer::tool(dir, "cdrdao read-test img.toc", &out, &err), 0) << err;
    ASSERT_EQ(peer::tool(dir, "cdrdao show-toc img.toc", &out, &err), 0) << err;
    const std::vector<peer::shown_track> shown = peer::show_toc(out);
    ASSERT_EQ(shown.size(), 3u) << out;
    EXPECT_EQ(shown[0].start, 0);
    EXPECT_EQ(shown[1].start, msf(0, 9, 0));
    EXPECT_EQ(shown[2].start, msf(0, 19, 40));
    EXPECT_EQ(shown[2].end, to - from);
}

struct refusal_row {
    const char* name;
    std::vector<std::string> args;
    std::string line;
};

TEST(ImageCli, RefusalsComeBeforeAnyOutput)
{
    const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";
    const std::vector<refusal_row> rows = {
        {"with -w", {"--image", "x.cdr", "-w", "t", "in.wav"},
         "--image names the one output file: not with -w, an output file name or --name"},
        {"with an output file name", {"--image", "x.cdr", "in.wav", "t"},
         "--image names the one output file: not with -w, an output file name or --name"},
        {"with --name", {"--image", "x.cdr", "--name", "%n.cdr", "in.wav"},
         "--image names the one output file: not with -w, an output file name or --name"},
        {"standard output", {"--image", "-", "in.wav"}, "--image takes a file name, not -"},
        {"a silence mode", {"--image", "x.raw", "--silencecuts", "in.wav"},
         "--image writes the audio: not with --silencecuts, --silenceinfo or --silencetracks"},
        {"a wav name for cdr", {"--image", "x.wav", "in.wav"}, "--image ends in .wav but the output is cdr: add --towav"},
        {"the input", {"--towav", "--image", "in.wav", "in.wav"}, ""},
    };
    for (const refusal_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(distinct_pcm(3 * sector, 1)));
        const std::vector<std::string> before = folder_files(dir.path());
        const cli_result r = run_cli(row.args, {.cwd = dir.path()});
        if (row.line.empty()) {
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: output file is the input file: in.wav\n");
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: " + row.line + "\n" + hint);
        }
        EXPECT_EQ(folder_files(dir.path()), before);
        EXPECT_EQ(read_file(dir.file("in.wav")), wav_file(distinct_pcm(3 * sector, 1)));
    }
}

}  // namespace
