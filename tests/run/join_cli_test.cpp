// --join reads its inputs one after the other as one stream: an image holds
// their samples laid end to end, its sheet starts a track at each input
// (rounded to the nearest sector), --fix cuts them back to sector boundaries,
// and every input is checked before anything is written. shntool's join, cue
// and fix check the results.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "run/join_fixtures.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/flac_files.h"
#include "support/folder_files.h"
#include "support/program_path.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

using join_fixtures::distinct_pcm;
using join_fixtures::index01_sectors;
using join_fixtures::sector;
using join_fixtures::wav_data;

std::vector<std::string> words(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The lines of `text` that begin with `head`, in order.
std::string lines_starting(const std::string& text, const std::string& head)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, head.size(), head) == 0)
            out += text.substr(at, end - at);
        at = end;
    }
    return out;
}

struct image_row {
    const char* name;
    std::vector<long> bytes;      // of each input's samples
    std::vector<long> index01;    // where the sheet starts each track
    std::string moved;            // the messages of the inputs that start inside a sector
};

// Three wav inputs, of whole sectors and of lengths that put the next
// input's start half a sector in (which goes up), further in (up) and less
// far (down).
TEST(JoinCli, AnImageHoldsTheInputsLaidEndToEndWithATrackAtEach)
{
    const std::vector<image_row> rows = {
        {"whole sectors", {10 * sector, 5 * sector, 7 * sector}, {0, 10, 15}, ""},
        {"half a sector and more go up, less goes down",
         {10 * sector + 1176, 5 * sector + 1276, 3 * sector + 4},
         {0, 11, 16},
         "input b.wav starts 1176 bytes into a sector: its track starts at 00:00:11 in the sheet\n"
         "input c.wav starts 100 bytes into a sector: its track starts at 00:00:16 in the sheet\n"},
        {"just under half a sector goes down",
         {4 * sector + 1172, 2 * sector + 1180, sector},
         {0, 4, 7},
         "input b.wav starts 1172 bytes into a sector: its track starts at 00:00:04 in the sheet\n"},
    };
    const bool shntool = have_program("shntool");
    for (const image_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const std::vector<std::string> names = {"a.wav", "b.wav", "c.wav"};
        std::string all;
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string data = distinct_pcm(row.bytes[k], static_cast<int>(k));
            write_file(dir.file(names[k]), wav_file(data));
            all += data;
        }
        const cli_result r = run_cli(words({"--join"}, names) + std::vector<std::string>{"--towav", "--image",
                                                                                          "img.wav", "--writecue",
                                                                                          "img.cue"},
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(dir.file("img.wav")), wav_file(all));
        std::string sheet = "FILE \"img.wav\" WAVE\n";
        for (std::size_t k = 0; k < row.index01.size(); ++k)
            sheet += "  TRACK 0" + std::to_string(k + 1) + " AUDIO\n    INDEX 01 00:00:" +
                     (row.index01[k] < 10 ? "0" : "") + std::to_string(row.index01[k]) + "\n";
        EXPECT_EQ(read_file(dir.file("img.cue")), sheet);
        EXPECT_EQ(lines_starting(r.out, "input "), row.moved);
        // Each input is opened as its turn comes, the first before the image.
        EXPECT_EQ(lines_starting(r.out, "Opening file"),
                  "Opening file(r):   a.wav\nOpening file(w):   img.wav\nOpening file(r):   b.wav\n"
                  "Opening file(r):   c.wav\n");
        if (!shntool)
            continue;
        std::string cue;
        ASSERT_EQ(run_shell("cd '" + dir.path() + "' && shntool cue a.wav b.wav c.wav", &cue), 0);
        EXPECT_EQ(index01_sectors(cue), row.index01) << cue;
        ASSERT_EQ(run_shell("cd '" + dir.path() + "' && shntool join -q -n -O always a.wav b.wav c.wav"), 0);
        EXPECT_TRUE(same_bytes(wav_data(dir.file("joined.wav")), all));
    }
    if (!shntool)
        GTEST_SKIP() << "shntool is not installed: its join and cue did not check the results";
}

// Three wav inputs of lengths that are not whole sectors and a FLAC one, the
// second and the fourth tagged (LIST INFO, Vorbis comments): the image holds
// their samples, each track starts at its input rounded to the nearest
// sector, titled by its tags; shntool's join and cue make the same of them.
TEST(JoinCli, AFlacInputJoinsByItsSamplesAndNamesItsTrackByItsComments)
{
    NEED_FLAC_TOOLS();
    const scratch_dir dir;
    const std::string a = distinct_pcm(10 * sector + 1176, 1);
    const std::string b = distinct_pcm(3 * sector + 600, 2);
    const std::string c = distinct_pcm(2 * sector + 1000, 3);
    const std::string d = distinct_pcm(4 * sector + 8, 4);
    write_file(dir.file("a.wav"), wav_file(a));
    write_file(dir.file("b.wav"), join_fixtures::tagged_wav(b, "Beta", "B Band"));
    write_file(dir.file("c.wav"), wav_file(c));
    const scratch_dir src;
    write_file(dir.file("d.flac"), flac_encoded(src, "d", wav_file(d), "-T TITLE=Delta -T 'ARTIST=D Band'"));
    const cli_result r = run_cli({"--join", "a.wav", "b.wav", "c.wav", "d.flac", "--towav", "--image", "img.wav",
                                  "--writecue", "img.cue"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("img.wav")), wav_file(a + b + c + d)));
    // b starts 10 sectors and 1176 bytes in (half a sector: up), c 13 and
    // 1776 (up), d 16 and 424 (down).
    EXPECT_EQ(read_file(dir.file("img.cue")),
              "FILE \"img.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Beta\"\n"
              "    PERFORMER \"B Band\"\n    INDEX 01 00:00:11\n  TRACK 03 AUDIO\n    INDEX 01 00:00:14\n"
              "  TRACK 04 AUDIO\n    TITLE \"Delta\"\n    PERFORMER \"D Band\"\n    INDEX 01 00:00:16\n");
    EXPECT_EQ(lines_starting(r.out, "input "),
              "input b.wav starts 1176 bytes into a sector: its track starts at 00:00:11 in the sheet\n"
              "input c.wav starts 1776 bytes into a sector: its track starts at 00:00:14 in the sheet\n"
              "input d.flac starts 424 bytes into a sector: its track starts at 00:00:16 in the sheet\n");

    if (!have_program("shntool"))
        GTEST_SKIP() << "shntool is not installed: its join and cue did not check the image";
    std::string cue;
    ASSERT_EQ(run_shell("cd '" + dir.path() + "' && shntool cue a.wav b.wav c.wav d.flac", &cue), 0);
    EXPECT_EQ(index01_sectors(cue), index01_sectors(read_file(dir.file("img.cue")))) << cue;
    ASSERT_EQ(run_shell("cd '" + dir.path() + "' && shntool join -q -n -O always a.wav b.wav c.wav d.flac"), 0);
    EXPECT_TRUE(same_bytes(wav_data(dir.file("joined.wav")), wav_data(dir.file("img.wav"))));
}

// --fix: each input a track that ends at the sector boundary at or before
// its end, the bytes beyond it starting the next, the last padded with zeros
// to a whole sector, as shntool fix makes them.
TEST(JoinCli, FixMovesEachTrackEndBackToASectorBoundary)
{
    const scratch_dir dir;
    const std::vector<long> bytes = {10 * sector + 1000, 3 * sector + 2000, 2 * sector + 28};
    const std::vector<std::string> names = {"a.wav", "b.wav", "c.wav"};
    std::string all;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string data = distinct_pcm(bytes[k], static_cast<int>(k) + 3);
        write_file(dir.file(names[k]), wav_file(data));
        all += data;
    }
    const cli_result r = run_cli(words({"--join"}, names) + std::vector<std::string>{"--fix", "--towav", "-w", "f"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The boundaries at or before each input's end: 10, 14 sectors; then the
    // last 2 sectors and 676 bytes, padded with 1676 zeros.
    const std::string padded = all + std::string(1676, '\0');
    const std::vector<std::string> tracks = {padded.substr(0, 10 * sector), padded.substr(10 * sector, 4 * sector),
                                             padded.substr(14 * sector)};
    ASSERT_EQ(tracks[2].size(), static_cast<std::size_t>(3 * sector));
    for (std::size_t k = 0; k < tracks.size(); ++k)
        EXPECT_EQ(read_file(dir.file("f.0" + std::to_string(k + 1))), wav_file(tracks[k])) << k;
    EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "f.01", "f.02", "f.03"}));

    if (!have_program("shntool"))
        GTEST_SKIP() << "shntool is not installed: its fix did not check the tracks";
    ASSERT_EQ(run_shell("cd '" + dir.path() + "' && shntool fix -q -O always a.wav b.wav c.wav"), 0);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string fixed = dir.file(names[k].substr(0, 1) + "-fixed.wav");
        EXPECT_EQ(read_file(fixed).size(), read_file(dir.file("f.0" + std::to_string(k + 1))).size()) << k;
        EXPECT_TRUE(same_bytes(wav_data(fixed), tracks[k])) << k;
    }
}

// The titles and performers of the tracks come from each input's LIST INFO
// chunk, for the names of --name and the sheets written.
TEST(JoinCli, EachInputNamesItsTrackByItsTags)
{
    const scratch_dir dir;
    write_file(dir.file("a.wav"), join_fixtures::tagged_wav(distinct_pcm(3 * sector, 1), "Alpha", "The Band"));
    write_file(dir.file("b.wav"), join_fixtures::tagged_wav(distinct_pcm(2 * sector, 2), "Beta", ""));
    write_file(dir.file("c.wav"), wav_file(distinct_pcm(2 * sector, 3)));
    const cli_result r = run_cli({"--join", "a.wav", "b.wav", "c.wav", "--fix", "--towav", "--name", "%n %t.wav",
                                  "--writecue", "t.cue"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"01 Alpha.wav", "02 Beta.wav", "03.wav", "a.wav",
                                                                  "b.wav", "c.wav", "t.cue"}));
    EXPECT_EQ(read_file(dir.file("t.cue")),
              "FILE \"01 Alpha.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Alpha\"\n    PERFORMER \"The Band\"\n"
              "    INDEX 01 00:00:00\nFILE \"02 Beta.wav\" WAVE\n  TRACK 02 AUDIO\n    TITLE \"Beta\"\n"
              "    INDEX 01 00:00:00\nFILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
}

struct unreadable_row {
    const char* name;
    std::string third;  // what c.wav holds; empty: there is none
    bool folder;        // c.wav is a folder
    std::string line;
};

// One input that cannot be read ends the run before anything is written,
// whichever it is: here the third, and with its name in the line.
TEST(JoinCli, AnInputThatCannotBeReadEndsTheRunBeforeAnyOutput)
{
    const std::vector<unreadable_row> rows = {
        {"no such file", "", false, "tracksaw: error: opening file c.wav (No such file or directory)"},
        {"a header cut short", wav_file(distinct_pcm(sector, 4)).substr(0, 30), false,
         "tracksaw: error: input c.wav: EOF while reading wav header"},
        {"a folder", "", true, "tracksaw: error: input c.wav: reading wav header (Is a directory)"},
        {"six channels", wav_header44(6 * 2 * 10, 6) + std::string(120, '\1'), false,
         "tracksaw: error: input c.wav: wav data can not be converted to CD audio: 6 channels (at most 2)"},
    };
    for (const unreadable_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("a.wav"), wav_file(distinct_pcm(3 * sector, 1)));
        write_file(dir.file("b.wav"), wav_file(distinct_pcm(2 * sector, 2)));
        if (!row.third.empty())
            write_file(dir.file("c.wav"), row.third);
        if (row.folder) {
            ASSERT_EQ(run_shell("mkdir '" + dir.file("c.wav") + "'"), 0);
        }
        const std::vector<std::string> before = folder_files(dir.path());
        const cli_result r = run_cli({"--join", "a.wav", "b.wav", "c.wav", "--towav", "--image", "img.wav",
                                      "--writecue", "img.cue"},
                                     {.cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), row.line + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(folder_files(dir.path()), before);
    }
}

struct onto_input_row {
    const char* name;
    std::vector<std::string> args;
    std::string shown;  // the output named in the line
};

// No output may be one of the inputs, whichever input it is and however it
// is named: the run ends with kind 3 before anything is written.
TEST(JoinCli, NoOutputIsAnyOfTheInputs)
{
    const std::vector<onto_input_row> rows = {
        {"the image onto the last input", {"--join", "a.wav", "b.wav", "t.02", "--towav", "--image", "t.02"}, "t.02"},
        {"the image onto an input through a link",
         {"--join", "a.wav", "b.wav", "t.02", "--towav", "--image", "link.wav"},
         "link.wav"},
        {"a track of --fix onto a later input", {"--join", "a.wav", "b.wav", "t.02", "--fix", "--towav", "-w", "t"},
         "t.02"},
        {"the sheet onto the first input",
         {"--join", "a.wav", "b.wav", "--towav", "--image", "x.wav", "--writecue", "a.wav"},
         "a.wav"},
        {"the image onto a file of a sheet", {"--cuesheet", "two.cue", "--towav", "--image", "b.wav"}, "b.wav"},
    };
    for (const onto_input_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("a.wav"), wav_file(distinct_pcm(3 * sector + 100, 1)));
        write_file(dir.file("b.wav"), wav_file(distinct_pcm(2 * sector, 2)));
        write_file(dir.file("t.02"), wav_file(distinct_pcm(2 * sector, 3)));
        ASSERT_EQ(symlink("b.wav", dir.file("link.wav").c_str()), 0);
        write_file(dir.file("two.cue"), "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.wav WAVE\n"
                                        "TRACK 02 AUDIO\nINDEX 01 00:00:00\n");
        const std::vector<std::string> before = folder_files(dir.path());
        std::vector<std::string> kept;
        for (const std::string& name : before)
            kept.push_back(read_file(dir.file(name)));
        const cli_result r = run_cli(row.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: output file is the input file: " + row.shown + "\n");
        ASSERT_EQ(folder_files(dir.path()), before);
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(read_file(dir.file(before[k])), kept[k]) << before[k];
    }
}

// The remaining arguments that stood before --cut are the inputs, those
// after it the cut numbers, wherever the options stand among them.
TEST(JoinCli, WordsBeforeCutAreInputsAndAfterItCutNumbers)
{
    const scratch_dir dir;
    const std::string a = distinct_pcm(6 * sector, 1);
    const std::string b = distinct_pcm(4 * sector, 2);
    write_file(dir.file("a.wav"), wav_file(a));
    write_file(dir.file("b.wav"), wav_file(b));
    const std::string all = a + b;
    struct row {
        std::vector<std::string> args;
        std::string image;
    };
    const std::vector<row> rows = {
        {{"--join", "a.wav", "--toraw", "-o", "b.wav", "--image", "x.raw", "--cut", "2", "8"},
         all.substr(2 * sector, 6 * sector)},
        {{"--toraw", "a.wav", "--join", "b.wav", "--cut", "-o", "--image", "x.raw", "--", "-7", "0"},
         all.substr(3 * sector)},
        {{"--join", "b.wav", "a.wav", "--toraw", "-o", "--image", "x.raw"}, b + a},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(::testing::PrintToString(w.args));
        const cli_result r = run_cli(w.args, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(read_file(dir.file("x.raw")), w.image));
    }
    // An input named after --cut is a cut number, and refused as one.
    const cli_result r = run_cli({"--join", "a.wav", "--cut", "0", "b.wav"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(own_error_lines(r.err),
              "tracksaw: error: number/unit syntax: b.wav\nUse -h or -u or --usage for usage, or --help for more "
              "help\n");
}

struct stream_row {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> outputs;  // the files the run writes
};

// The joined stream goes through everything as a file of the inputs laid end
// to end does: cut numbers from its end, fades, silences, the byte order of
// another format, and the silence analysis.
TEST(JoinCli, TheJoinedStreamRunsAsOneInputOfAllItsSamples)
{
    const std::vector<stream_row> rows = {
        {"cut from the end with fades and silence",
         {"--towav", "--fadein", "2", "--fadeout", "3", "--ss", "1", "-w", "t", "--cut", "--", "1", "-9", "-2"},
         {"t.01", "t.02"}},
        {"cdr at a scale", {"--iscale", "70", "-w", "t"}, {"t.01"}},
        {"silence cuts", {"--silencecuts", "--silencedelay", "2", "-w", "t"}, {"t.01"}},
        {"silence tracks", {"--silencetracks", "--silencedelay", "2", "--mintrack", "0", "-w", "t"}, {"t.01"}},
    };
    const scratch_dir dir;
    // Sound, a stretch of zeros across the first two inputs' meeting, sound.
    const std::string a = distinct_pcm(5 * sector + 1000, 1) + std::string(3 * sector, '\0');
    const std::string b = std::string(2 * sector + 1352, '\0') + distinct_pcm(6 * sector, 2);
    const std::string c = distinct_pcm(4 * sector + 600, 3);
    write_file(dir.file("a.wav"), wav_file(a));
    write_file(dir.file("b.wav"), wav_file(b));
    write_file(dir.file("c.wav"), wav_file(c));
    write_file(dir.file("all.wav"), wav_file(a + b + c));
    for (const stream_row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(run_shell("mkdir '" + dir.file("one") + "' '" + dir.file("joined") + "'"), 0);
        const cli_result one = run_cli(words({"-r", "../all.wav"}, row.options), {.cwd = dir.file("one")});
        ASSERT_EQ(one.status, 0) << one.err;
        const cli_result joined =
            run_cli(words({"--join", "../a.wav", "../b.wav", "../c.wav"}, row.options), {.cwd = dir.file("joined")});
        ASSERT_EQ(joined.status, 0) << joined.err;
        EXPECT_EQ(folder_files(dir.file("joined")), row.outputs);
        for (const std::string& name : row.outputs)
            EXPECT_TRUE(same_bytes(read_file(dir.file("joined/" + name)), read_file(dir.file("one/" + name))))
                << name;
        ASSERT_EQ(run_shell("rm -r '" + dir.file("one") + "' '" + dir.file("joined") + "'"), 0);
    }
}

// Headerless inputs are read as the input options say, in their own byte
// order, which is turned to the first input's; standard input may be one of
// them, and then the stream's size is not known.
TEST(JoinCli, InputsOfOtherFormatsAndStandardInputJoinTheStream)
{
    const scratch_dir dir;
    const std::string a = distinct_pcm(2 * sector + 400, 1);
    const std::string b = distinct_pcm(3 * sector, 2);
    const std::string c = distinct_pcm(sector + 4, 3);
    write_file(dir.file("a.wav"), wav_file(a));
    write_file(dir.file("b.cdr"), swap_bytes(b));
    // Standard input's head is not looked at: it is cdr too.
    const cli_result r = run_cli({"--incdr", "--join", "a.wav", "b.cdr", "-", "--toraw", "-o", "--image", "x.raw"},
                                 {.in = input_mode::pipe, .input = swap_bytes(c), .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("x.raw")), a + b + c));
    EXPECT_NE(r.out.find("Input data size:    not sizeable/seekable (reading pipe?)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Input filename:     a.wav + 2 more (joined)\n"), std::string::npos) << r.out;
}

// Standard input is read once, when its turn comes: a header of it cut short
// ends the run there with kind 3, and the line says which input it was.
TEST(JoinCli, StandardInputCutShortIsNamedWhenItsTurnComes)
{
    const scratch_dir dir;
    write_file(dir.file("a.wav"), wav_file(distinct_pcm(3 * sector, 1)));
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        const std::vector<std::string> inputs = first ? std::vector<std::string>{"-", "a.wav"}
                                                      : std::vector<std::string>{"a.wav", "-"};
        const cli_result r =
            run_cli(words({"--join"}, inputs) + std::vector<std::string>{"--towav", "--image", "x.wav"},
                    {.in = input_mode::pipe, .input = wav_file(distinct_pcm(sector, 2)).substr(0, 30),
                     .cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: input (stdin): EOF while reading wav header\n");
    }
}

// An input that ends in part of a frame loses that part alone: the frames of
// the inputs after it stay whole, left before right.
TEST(JoinCli, AnInputEndingInPartOfAFrameLosesThatPartAlone)
{
    const scratch_dir dir;
    const std::string a = distinct_pcm(2 * sector + 8, 1) + "\x11\x22";
    const std::string b = distinct_pcm(sector, 2);
    write_file(dir.file("a.raw"), a);
    write_file(dir.file("b.raw"), b);
    const cli_result r = run_cli({"--inraw", "-i", "--join", "a.raw", "b.raw", "--toraw", "-o", "--image", "x.raw",
                                  "--writecue", "x.cue"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("x.raw")), a.substr(0, a.size() - 2) + b));
    EXPECT_EQ(lines_starting(r.out, "Can only"), "Can only process data in multiples of 4 bytes, truncating 2 bytes.\n");
    EXPECT_EQ(lines_starting(r.out, "Input data size:"), "Input data size:    " + std::to_string(3 * sector + 8) +
                                                             " b = 3 C = 0 s = 00:00.04 min\n");
    EXPECT_EQ(index01_sectors(read_file(dir.file("x.cue"))), (std::vector<long>{0, 2}));
}

// However many inputs, one is open at a time: forty of them with their sheet
// and 999 into an image alone join under a limit of twelve descriptors.
TEST(JoinCli, OneInputIsOpenAtATime)
{
    const std::string prlimit = program_path("prlimit");
    if (prlimit.empty())
        GTEST_SKIP() << "prlimit is not installed: the descriptors cannot be limited";
    for (const int count : {40, 999}) {
        SCOPED_TRACE(count);
        const scratch_dir dir;
        std::vector<std::string> args = {"--join"};
        std::string all;
        for (int k = 0; k < count; ++k) {
            const std::string data = distinct_pcm(sector + 4L * (k % 300), k);
            const std::string name = "in" + std::to_string(k) + ".wav";
            write_file(dir.file(name), wav_file(data));
            args.push_back(name);
            all += data;
        }
        args.insert(args.end(), {"--toraw", "-o", "--image", "x.raw"});
        // A sheet has 99 tracks at most.
        if (count <= 99)
            args.insert(args.end(), {"--writecue", "x.cue"});
        const cli_result r = run_cli(args, {.cwd = dir.path(), .prefix = {prlimit, "--nofile=12", "--"}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(read_file(dir.file("x.raw")), all));
        if (count <= 99) {
            EXPECT_EQ(index01_sectors(read_file(dir.file("x.cue"))).size(), static_cast<std::size_t>(count));
        }
    }
}

struct refusal_row {
    const char* name;
    std::vector<std::string> args;
    std::string line;
};

TEST(JoinCli, RefusalsComeBeforeAnyOutput)
{
    const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";
    const std::vector<refusal_row> rows = {
        {"no input", {"--join", "-w", "t", "--cut", "0", "1"}, "--join needs its inputs, named before --cut"},
        {"with --infile", {"--join", "a.wav", "-r", "b.wav", "-w", "t"},
         "--join takes its inputs as arguments, not by --infile"},
        {"with --cuesheet", {"--join", "a.wav", "--cuesheet", "x.cue", "-w", "t"},
         "--join and --cuesheet can not be used together: the sheet names its files"},
        {"standard input twice", {"--join", "-", "a.wav", "-", "-w", "t"}, "--join reads standard input once at most"},
        {"--fix alone", {"--fix", "a.wav", "t"}, "--fix is for --join: it makes a track of each input"},
        {"--fix with --cut", {"--join", "a.wav", "b.wav", "--fix", "-w", "t", "--cut", "0", "3"},
         "--fix and --cut can not be used together: --fix cuts at the inputs"},
        {"--fix with --image", {"--join", "a.wav", "b.wav", "--fix", "--image", "x.cdr"},
         "--fix writes a track of each input, --image one file: not both"},
        {"--fix with an input short of a sector boundary", {"--join", "a.wav", "short.wav", "b.wav", "--fix", "-w", "t"},
         "--fix: input short.wav does not reach the next sector boundary: it can not be a track of its own"},
        {"a sheet with an input too short for a track",
         {"--join", "a.wav", "short.wav", "b.wav", "--image", "x.cdr", "--writecue", "x.cue"},
         "--join: input short.wav starts and ends within one sector: it can not be a track of its own in a sheet"},
        {"a sheet after an input of unknown size", {"--join", "-", "a.wav", "--image", "x.cdr", "--writecue", "x.cue"},
         "--join: input (stdin) has no size known before it is read (a pipe?), so the tracks after it can not be "
         "placed"},
        {"tracks to standard output", {"--join", "a.wav", "b.wav", "--fix"}, "can not cut more than 1 part to stdout"},
        {"a sheet of silence tracks", {"--join", "a.wav", "b.wav", "--silencetracks", "--writecue", "x.cue"},
         "--writecue and --writetoc with --silencetracks describe the one input file: not one of --join (--image "
         "writes one)"},
    };
    for (const refusal_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("a.wav"), wav_file(distinct_pcm(3 * sector + 100, 1)));
        write_file(dir.file("b.wav"), wav_file(distinct_pcm(2 * sector, 2)));
        write_file(dir.file("short.wav"), wav_file(distinct_pcm(1000, 3)));
        const std::vector<std::string> before = folder_files(dir.path());
        const cli_result r = run_cli(row.args, {.in = input_mode::pipe, .input = wav_file(distinct_pcm(sector, 4)),
                                                .cwd = dir.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: " + row.line + "\n" + hint);
        EXPECT_EQ(folder_files(dir.path()), before);
    }
}

}  // namespace
