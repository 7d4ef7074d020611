// Every file a run touches, checked as one set before anything is written:
// an output that is an input (by a redirection, a link, a linked folder, a
// title) and two outputs that are one file are refused, every input stays
// as it was, and nothing is written but the error line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "layout/cue_fixtures.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/same_bytes.h"

namespace {

using cue_fixtures::lines;

const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";

const std::string two_tracks = lines({"FILE \"album.wav\" WAVE", "TRACK 01 AUDIO", "TITLE \"One\"", "INDEX 01 00:00:00",
                                      "TRACK 02 AUDIO", "INDEX 01 00:02:00"});

std::string one_track_titled(const std::string& title)
{
    return lines({"FILE \"album.wav\" WAVE", "TRACK 01 AUDIO", "TITLE \"" + title + "\"", "INDEX 01 00:00:00"});
}

// The sha256 of every file that is an input of some row, links followed.
std::string input_sums(const scratch_dir& dir)
{
    std::string sums;
    EXPECT_EQ(run_shell("cd '" + dir.path() + "' && sha256sum -- album.wav album.cue a.wav", &sums), 0);
    return sums;
}

struct route {
    const char* name;
    std::vector<std::string> args;
    std::string redirections;  // applied by the shell
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points at
    std::string sheet;         // album.cue; empty: two_tracks
    int status;
    std::string line;          // the error line, its usage hint included
    std::string line_in;       // "stderr", "stdout", the file it lands in, or "" for nowhere
};

TEST(RunFiles, EveryRouteOntoAnInputOrAnotherOutputIsRefused)
{
    const std::string stderr_is_input = "tracksaw: error: output file is the input file: (stderr)\n";
    const std::vector<route> routes = {
        // Standard error onto the input: the line cannot go there.
        {"standard error read-write onto the input", {"--towav", "a.wav"}, "2<>a.wav >out.wav", {}, "", 3,
         stderr_is_input, "out.wav"},
        {"standard error appending to the input", {"--towav", "a.wav"}, "2>>a.wav >out.wav", {}, "", 3,
         stderr_is_input, "out.wav"},
        {"standard error onto the sheet", {"--cuesheet", "album.cue", "-w", "q"}, "2<>album.cue", {}, "", 3,
         stderr_is_input, "stdout"},
        {"both standard streams onto the input", {"--towav", "a.wav"}, "1<>a.wav 2<>a.wav", {}, "", 3, "",
         ""},
        {"standard output onto the image", {"--cuesheet", "album.cue", "-w", "q"}, "1<>album.wav", {}, "", 3,
         "tracksaw: error: output file is the input file: (stdout)\n", "stderr"},
        {"standard output appending to the sheet", {"--cuesheet", "album.cue", "-w", "q"}, ">>album.cue", {}, "", 3,
         "tracksaw: error: output file is the input file: (stdout)\n", "stderr"},
        {"the help onto the input", {"--help", "a.wav"}, "1<>a.wav", {}, "", 3,
         "tracksaw: error: output file is the input file: (stdout)\n", "stderr"},
        {"standard output onto standard input", {"--toraw"}, "<a.wav 1<>a.wav", {}, "", 3,
         "tracksaw: error: output file is the input file: (stdout)\n", "stderr"},
        // Names that are inputs.
        {"a link named like a track", {"--cuesheet", "album.cue", "--towav", "-w", "t"}, "", {{"t.02", "album.cue"}},
         "", 3, "tracksaw: error: output file is the input file: t.02\n", "stderr"},
        {"a title that names the sheet", {"--cuesheet", "album.cue", "--name", "%t"}, "", {},
         one_track_titled("album.cue"), 3, "tracksaw: error: output file is the input file: album.cue\n",
         "stderr"},
        {"a title that names the image", {"--cuesheet", "album.cue", "--name", "%t"}, "", {},
         one_track_titled("album.wav"), 3, "tracksaw: error: output file is the input file: album.wav\n",
         "stderr"},
        {"a later track through a linked folder", {"--inraw", "-r", "real/x.02", "-w", "alias/x", "--cut", "0", "1", "2"},
         "", {{"real/x.02", "../a.wav"}}, "", 3, "tracksaw: error: output file is the input file: alias/x.02\n",
         "stderr"},
        // Outputs that meet.
        {"a sheet and a track through a linked folder",
         {"--writecue", "alias/t.02", "-w", "real/t", "a.wav", "--cut", "0", "1", "2"}, "", {}, "", 2,
         "tracksaw: error: --writecue names the output file real/t.02\n" + hint, "stderr"},
        {"the two sheets through a linked folder", {"--writecue", "alias/s", "--writetoc", "real/s", "-w", "t", "a.wav"},
         "", {}, "", 2, "tracksaw: error: --writecue names the file of --writetoc\n" + hint, "stderr"},
        {"the plot and a sheet through a linked folder",
         {"--silencetracks", "--silenceplot", "real/p.svg", "--writecue", "alias/p.svg", "album.wav"}, "", {}, "", 2,
         "tracksaw: error: --writecue names the file of --silenceplot\n" + hint, "stderr"},
        {"a sheet through a dangling link named like a track",
         {"--writecue", "new.cue", "-w", "t", "a.wav", "--cut", "0", "1", "2"}, "", {{"t.02", "new.cue"}}, "", 2,
         "tracksaw: error: --writecue names the output file t.02\n" + hint, "stderr"},
        {"two tracks through a link", {"-w", "t", "a.wav", "--cut", "0", "1", "2"}, "", {{"t.02", "t.01"}}, "", 2,
         "tracksaw: error: tracks 01 and 02 name one file: t.02\n" + hint, "stderr"},
        {"messages into a track", {"-w", "t", "a.wav", "--cut", "0", "1", "0"}, ">t.01", {}, "", 2,
         "tracksaw: error: standard output is the output file t.01\n" + hint, "stderr"},
        // Standard output and error are pipes here: a name of them is one of them.
        {"a sheet into standard output by its name", {"--writecue", "/dev/stdout", "-w", "t", "a.wav"}, "", {}, "", 2,
         "tracksaw: error: standard output is the file of --writecue\n" + hint, "stderr"},
        {"an image into standard error by its name", {"--join", "a.wav", "a.wav", "--towav", "--image", "/dev/stderr"},
         "", {}, "", 2, "tracksaw: error: standard error is the output file /dev/stderr\n" + hint, "stderr"},
        // A folder that is not there: refused before the files opened before it are written.
        {"a sheet in a folder that is not there", {"--writecue", "gone/t.cue", "-w", "t", "a.wav", "--cut", "0", "1", "2"},
         "", {}, "", 3, "tracksaw: error: opening file gone/t.cue (No such file or directory)\n", "stderr"},
        {"a later track in a folder that is not there", {"--cuesheet", "album.cue", "--towav", "--name", "%t/%n.wav"},
         "", {}, lines({"FILE \"album.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                        "TITLE \"gone\"", "INDEX 01 00:02:00"}),
         3, "tracksaw: error: opening file gone/02.wav (No such file or directory)\n", "stderr"},
        {"a sheet under a file", {"--writecue", "a.wav/t.cue", "-w", "t", "a.wav"}, "", {}, "", 3,
         "tracksaw: error: opening file a.wav/t.cue (Not a directory)\n", "stderr"},
        {"errors into the sheet written", {"-w", "t", "--writecue", "t.cue", "a.wav"}, "2>t.cue", {}, "", 2,
         "tracksaw: error: standard error is the file of --writecue\n" + hint, "t.cue"},
    };
    for (const route& r : routes) {
        SCOPED_TRACE(r.name);
        const scratch_dir dir;
        write_file(dir.file("album.wav"), wav_file(sectors_le(300)));
        write_file(dir.file("album.cue"), r.sheet.empty() ? two_tracks : r.sheet);
        write_file(dir.file("a.wav"), wav_file(sectors_le(3)));
        ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
        ASSERT_EQ(symlink("real", dir.file("alias").c_str()), 0);
        for (const auto& [name, target] : r.links)
            ASSERT_EQ(symlink(target.c_str(), dir.file(name).c_str()), 0);
        const std::string sums = input_sums(dir);
        const std::vector<std::string> in_real = folder_files(dir.file("real"));
        std::vector<std::string> files = folder_files(dir.path());
        // What the shell makes for its redirections.
        for (const char* made : {"out.wav", "t.01", "t.cue"})
            if (r.redirections.find(std::string(">") + made) != std::string::npos)
                files.push_back(made);
        std::sort(files.begin(), files.end());

        const cli_result res =
            run_cli(r.args, {.cwd = dir.path(), .prefix = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + r.redirections}});
        EXPECT_EQ(res.status, r.status);
        EXPECT_EQ(input_sums(dir), sums);
        EXPECT_EQ(folder_files(dir.path()), files);
        EXPECT_EQ(folder_files(dir.file("real")), in_real);
        EXPECT_EQ(res.err, r.line_in == "stderr" ? r.line : "");
        EXPECT_EQ(res.out, r.line_in == "stdout" ? r.line : "");
        if (r.line_in != "stderr" && r.line_in != "stdout" && !r.line_in.empty()) {
            EXPECT_EQ(read_file(dir.file(r.line_in)), r.line);
        }
    }
}

// Without messages a name of standard output is only the output: the image
// goes into the pipe as it would into a file.
TEST(RunFiles, AQuietImageGoesIntoStandardOutputByItsName)
{
    const scratch_dir dir;
    const std::string wav = wav_file(sectors_le(3));
    write_file(dir.file("a.wav"), wav);
    const cli_result r = run_cli({"--quiet", "--join", "a.wav", "--towav", "--image", "/dev/stdout"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(same_bytes(r.out, wav));
}

// Every file below `folder`, with the folders, as "a/b" names, sorted.
std::vector<std::string> tree(const std::string& folder)
{
    std::string out;
    EXPECT_EQ(run_shell("cd '" + folder + "' && find . -mindepth 1 | sort", &out), 0);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        names.push_back(out.substr(at + 2, end - at - 2));
        at = end + 1;
    }
    return names;
}

// Hostile titles and performers through a template with a folder per
// performer: every file lands where the template puts it, inside the box.
TEST(RunFiles, NamesFromASheetStayInTheirFolder)
{
    const std::string bidi = "\xE2\x80\xAE";  // right-to-left override
    const std::vector<std::pair<std::string, std::string>> tracks = {
        {"", ""}, {".", "."}, {"..", ".."}, {"a/b", "a/b"}, {"x:y?", "x:y?"}, {bidi + "evil", "\xE2\x81\xA6" "p"}};
    std::vector<std::string> sheet = {"FILE \"album.wav\" WAVE"};
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "00:%02zu:00", 2 * i);
        sheet.insert(sheet.end(), {"TRACK 0" + std::to_string(i + 1) + " AUDIO", "TITLE \"" + tracks[i].first + "\"",
                                   "PERFORMER \"" + tracks[i].second + "\"", std::string("INDEX 01 ") + time});
    }
    const scratch_dir dir;
    const std::string box = dir.file("box");
    ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
    // The folders the program does not make: one per performer as named.
    for (const char* folder : {"_", "a_b", "x_y_", "_p"})
        ASSERT_EQ(mkdir((box + "/" + folder).c_str(), 0755), 0);
    write_file(box + "/album.wav", wav_file(sectors_le(1000)));
    write_file(box + "/album.cue", lines(sheet));
    const cli_result r =
        run_cli({"--cuesheet", "album.cue", "--towav", "--name", "%p/%n %t.wav", "--quiet"}, {.cwd = box});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tree(dir.path()),
              (std::vector<std::string>{"box", "box/01.wav", "box/_", "box/_/02 _.wav", "box/_/03 _.wav", "box/_p",
                                        "box/_p/06 _evil.wav", "box/a_b", "box/a_b/04 a_b.wav", "box/album.cue",
                                        "box/album.wav", "box/x_y_", "box/x_y_/05 x_y_.wav"}));

    // A title of 300 bytes: no file system takes it, and nothing is written.
    const std::string long_title(300, 't');
    write_file(box + "/long.cue", lines({"FILE \"album.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                                         "TITLE \"" + long_title + "\"", "INDEX 01 00:02:00"}));
    // A title that leaves no name at all.
    write_file(box + "/empty.cue", one_track_titled(" "));
    const std::vector<std::string> before = tree(dir.path());
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"--cuesheet", "long.cue", "--name", "%n %t.wav", "--towav"},
         "the name of track 02 has a component of more than 255 bytes: 02 " + long_title + ".wav"},
        {{"--cuesheet", "empty.cue", "--name", "%t"}, "--name makes an empty name for track 01"},
        // The sheets and the plot come last: refused before the tracks too.
        {{"--cuesheet", "album.cue", "--name", "%n.wav", "--towav", "--writecue", "d/" + long_title + ".cue"},
         "the name of --writecue has a component of more than 255 bytes: d/" + long_title + ".cue"},
        {{"--cuesheet", "album.cue", "--name", "%n.wav", "--towav", "--writetoc", long_title + ".toc"},
         "the name of --writetoc has a component of more than 255 bytes: " + long_title + ".toc"},
        {{"--silencetracks", "--silenceplot", long_title + ".svg", "album.wav"},
         "the name of --silenceplot has a component of more than 255 bytes: " + long_title + ".svg"},
    };
    for (const auto& [args, line] : refusals) {
        SCOPED_TRACE(line.substr(0, 40));
        const cli_result refused = run_cli(args, {.cwd = box});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, "tracksaw: error: " + line + "\n" + hint);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(tree(dir.path()), before);
    }
}

}  // namespace
