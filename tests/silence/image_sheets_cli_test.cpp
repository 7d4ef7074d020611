// --silencetracks with --writecue / --writetoc: the sheets describe the input
// image itself, whatever --gaps says; the refusals of sheet names and inputs.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "layout/cue_fixtures.h"
#include "layout/peer_tools.h"
#include "support/albums.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

using cue_fixtures::msf;

// Follows the error line of a refusal with status 2, and is absent after status 3.
const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";
// The values of --gaps that the image sheet must not depend on.
const char* const modes[] = {"append", "prepend", "middle"};

// Pads to at least two digits, as in the track numbers of sheets and in output names such as t.01;
// 100 would keep its three digits.
std::string two(long v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%02ld", v);
    return text;
}

// There are 75 sectors to a second. 403 sectors are 5 seconds and 28 sectors, giving 00:05:28, and
// 810 give 00:10:60, so the last field runs to 74.
std::string mmssff(long sectors)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", sectors / 75 / 60, sectors / 75 % 60, sectors % 75);
    return text;
}

using intervals = std::vector<std::pair<long, long>>;

// The sound intervals --silencecuts prints for the file `name` in `dir`.
intervals sound_intervals(const scratch_dir& dir, const std::vector<std::string>& args)
{
    // The caller's arguments come last because they end with the input file's name.
    const cli_result r = run_cli(std::vector<std::string>{"--quiet", "--silencecuts"} + args, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    intervals out;
    std::istringstream in(r.out);
    std::string a, b;
    // Words are taken two at a time, a start and an end. stol stops at the letter, so 403C gives
    // 403, and a word that does not begin with a number throws and fails the test.
    while (in >> a >> b)
        out.emplace_back(std::stol(a), std::stol(b));
    return out;
}

// The sheet written out here from the intervals: INDEX 01 at each start,
// INDEX 00 at the end of the one before where that differs (for the first,
// at the image's start).
std::string expected_cue(const std::string& file, const char* type, const intervals& in)
{
    // The name is quoted and the type is not, and each line ends in a newline, because the result
    // is compared with the file byte for byte.
    std::string cue = "FILE \"" + file + "\" " + type + "\n";
    for (std::size_t k = 0; k < in.size(); ++k) {
        cue += "  TRACK " + two(static_cast<long>(k) + 1) + " AUDIO\n";
        // For {0, 430} and {470, 900} the first track has no gap, as 0 equals its start, and gets
        // INDEX 01 alone. The second gets INDEX 00 at 430, 00:05:55, and INDEX 01 at 470,
        // 00:06:20.
        const long gap = k > 0 ? in[k - 1].second : 0;
        if (gap != in[k].first)
            cue += "    INDEX 00 " + mmssff(gap) + "\n";
        cue += "    INDEX 01 " + mmssff(in[k].first) + "\n";
    }
    return cue;
}

// Turns the cut line on standard output into sector numbers: 0C 370C 475C gives 0, 370 and 475.
// Two neighbours bound a track, so there is one number more than there are tracks.
std::vector<long> cut_numbers(const std::string& line)
{
    std::vector<long> cuts;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        cuts.push_back(std::stol(word));
    return cuts;
}

// Asks the shell whether the program can be found, so that tests can leave out checks by tools
// that are not installed.
bool have(const char* tool)
{
    return run_shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

// The expected sheet comes from a separate --silencecuts run with the same threshold, so the two
// ways into the analysis are held against each other. It is built once for each album, outside the
// mode loop, because the gap mode moves the cuts but must not move the sheet.
TEST(ImageSheetsCli, CueSheetOfEveryBuiltAlbumInEveryGapMode)
{
    constexpr const char* threshold = "150";  // above the noisiest gap, below the quietest song
    for (const album_layout& layout : test_albums()) {
        SCOPED_TRACE(layout.name);
        const scratch_dir dir;
        const built_album album = build_album(layout);
        write_file(dir.file("in.wav"), wav_file(album_bytes_le(album)));
        const intervals in = sound_intervals(dir, {"--silencethresh", threshold, "in.wav"});
        // Each gap separates two songs, so there is one interval more than there are gaps. A wrong
        // threshold would show here, before any sheet is compared.
        ASSERT_EQ(in.size(), album.gaps.size() + 1);
        const std::string cue = expected_cue("in.wav", "WAVE", in);
        for (const char* mode : modes) {
            SCOPED_TRACE(mode);
            const cli_result r = run_cli({"--silencetracks", "--silencethresh", threshold, "--mintrack", "0",
                                          "--gaps", mode, "--writecue", "img.cue", "in.wav"},
                                         {.cwd = dir.path()});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file(dir.file("img.cue")), cue) << "the same sheet whatever the gap mode";
            EXPECT_NE(run_messages(r.err).find("Wrote cue sheet:   img.cue\n"), std::string::npos) << r.err;
            // The tool is told to append gaps, so its points can only match the cuts of a run in
            // append mode.
            if (std::string(mode) == "append" && have("cuebreakpoints")) {
                std::string points;
                ASSERT_EQ(peer::tool(dir, "cuebreakpoints --append-gaps img.cue", &points), 0);
                std::vector<long> cuts = cut_numbers(r.out);
                // Guards the iterators below: with fewer than two numbers, begin + 1 would lie
                // past end - 1.
                ASSERT_GE(cuts.size(), 2u);
                // A breakpoint lies between two tracks, so the image's start and end, the first
                // and last cut, are left out.
                EXPECT_EQ(peer::breakpoints(points), std::vector<long>(cuts.begin() + 1, cuts.end() - 1));
            }
        }
    }
    // Placed after the loop so that the sheets are compared even without the tool. The skip only
    // marks that the read-back did not happen, and a failure above still counts as one.
    if (!have("cuebreakpoints"))
        GTEST_SKIP() << "cuebreakpoints (cuetools) is not installed: the sheets were not read back by it";
}

// Read back with --cuesheet, the image sheet cuts the image where the
// analysis cut it, in either gap mode; a short lead-in makes no track 00.
TEST(ImageSheetsCli, TheImageSheetReadBackCutsTheSameTracks)
{
    // Makes a round trip: the first run analyses the image and writes the sheet, and the second
    // cuts the same image by that sheet alone. Its tracks must hold exactly the bytes between the
    // cuts the first run printed.
    for (const album_layout& layout : test_albums()) {
        SCOPED_TRACE(layout.name);
        const scratch_dir dir;
        const built_album album = build_album(layout);
        // Little-endian sample bytes without a header, so that sector n begins at byte n * 2352
        // when the expected tracks are cut out below.
        const std::string le = album_bytes_le(album);
        write_file(dir.file("in.wav"), wav_file(le));
        for (const char* mode : {"append", "prepend"}) {
            SCOPED_TRACE(mode);
            const cli_result r = run_cli({"--silencetracks", "--silencethresh", "150", "--mintrack", "0", "--gaps",
                                          mode, "--writecue", "img.cue", "in.wav"},
                                         {.cwd = dir.path()});
            ASSERT_EQ(r.status, 0) << r.err;
            const std::vector<long> cuts = cut_numbers(r.out);
            // Three cuts mean at least two tracks, so at least one boundary inside the image is
            // tested.
            ASSERT_GE(cuts.size(), 3u);
            ASSERT_GT(cuts[1], 0);
            // The folder is emptied for each mode, as its listing is compared as a whole and must
            // not show tracks of the mode before.
            ASSERT_EQ(run_shell("rm -rf '" + dir.file("t") + "' && mkdir '" + dir.file("t") + "'"), 0);
            const cli_result back = run_cli({"--cuesheet", "img.cue", "--gaps", mode, "--toraw", "-o", "-w", "t/t"},
                                            {.cwd = dir.path()});
            ASSERT_EQ(back.status, 0) << back.err;
            std::vector<std::string> names;
            for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                names.push_back("t." + two(static_cast<long>(k) + 1));
                const std::size_t from = static_cast<std::size_t>(cuts[k]) * 2352;
                // The last track runs to the end of the image and not to its printed cut, so that
                // an image ending inside a sector is handled too. With cuts 0, 370 and 475, track
                // 1 ends at byte 870240 and track 2 at le.size().
                const std::size_t to = k + 2 < cuts.size() ? static_cast<std::size_t>(cuts[k + 1]) * 2352 : le.size();
                EXPECT_TRUE(same_bytes(read_file(dir.file("t/" + names.back())), le.substr(from, to - from)))
                    << names.back();
            }
            // Comparing the complete list also catches a file too many, such as a t.00 for a
            // lead-in.
            EXPECT_EQ(folder_files(dir.file("t")), names);
        }
    }
}

// One sector per character: '1' sound, '0' digital zero.
std::string raw_of(const std::string& pattern)
{
    // 294 rounds of four values are 1176 samples, one sector. Left and right are equal and change
    // sign from frame to frame, so the mean is 0 and the distance from it 1000, far above the
    // thresholds used here.
    std::vector<int> sound;
    for (int i = 0; i < 294; ++i)
        for (const int v : {1000, 1000, -1000, -1000})
            sound.push_back(v);
    const std::string loud = samples_le(sound);
    std::string out;
    for (const char c : pattern)
        out += c == '1' ? loud : std::string(2352, '\0');
    return out;
}

// Runs the same sound through four input forms. The samples and so the INDEX lines must stay the
// same, while the file type in the sheet has to name the byte order or container on disk.
TEST(ImageSheetsCli, TouchingIntervalsHaveNoIndexZeroAndTheTypeFollowsTheInput)
{
    // 400 + 3 + 400 + 10 + 400 makes 1213 sectors. With a delay of 3 the first interval ends at
    // 403, just where the second sound begins, so the second cannot start earlier and the two
    // touch. The ten zeros leave a real gap from 806 to 810.
    const std::string pattern = std::string(400, '1') + "000" + std::string(400, '1') + std::string(10, '0') +
                                std::string(400, '1');
    const std::string le = raw_of(pattern);
    struct row {
        const char* name;
        std::string bytes;
        std::vector<std::string> format;
        const char* type;
    };
    // Little-endian raw data goes with -i and is BINARY, and swapped data goes without it and is
    // MOTOROLA. Each row keeps its bytes and options matched, or the detector would read wrong
    // samples.
    const row rows[] = {
        {"in.raw", le, {"--inraw", "-i"}, "BINARY"},
        {"in.raw", swap_bytes(le), {"--inraw"}, "MOTOROLA"},
        {"in.cdr", swap_bytes(le), {"--incdr"}, "MOTOROLA"},
        {"in.wav", wav_file(le), {}, "WAVE"},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.type + std::string(" ") + rw.name);
        const scratch_dir dir;
        write_file(dir.file(rw.name), rw.bytes);
        // Shared by both runs so that they read and analyse the input alike. The file name has to
        // stay last.
        const std::vector<std::string> detect = rw.format + std::vector<std::string>{"--silencedelay", "3", rw.name};
        const intervals in = sound_intervals(dir, detect);
        // Checked before the sheet so that a fault in the detection is not mistaken for one in the
        // sheet.
        ASSERT_EQ(in, (intervals{{0, 403}, {403, 806}, {810, 1213}}));
        const cli_result r = run_cli(std::vector<std::string>{"--silencetracks", "--mintrack", "0", "--writecue",
                                                              "x.cue"} + detect,
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Written out by hand instead of through expected_cue, which makes it a check on the rule
        // and arithmetic of that helper too: 403 is 00:05:28, 806 is 00:10:56 and 810 is 00:10:60.
        EXPECT_EQ(read_file(dir.file("x.cue")), "FILE \"" + std::string(rw.name) + "\" " + rw.type +
                                                    "\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                    "  TRACK 02 AUDIO\n    INDEX 01 00:05:28\n"
                                                    "  TRACK 03 AUDIO\n    INDEX 00 00:10:56\n"
                                                    "    INDEX 01 00:10:60\n");
    }
}

// A player looks up the FILE name from the sheet's folder, not from where the program ran. A sheet
// in another folder therefore gets the absolute path, and one beside the image just its name,
// although both runs are given sub/in.cdr.
TEST(ImageSheetsCli, FileNamesRelativeToTheSheetOrAbsolute)
{
    const scratch_dir dir;
    ASSERT_EQ(run_shell("mkdir '" + dir.file("sub") + "' '" + dir.file("other") + "'"), 0);
    const std::string pattern = std::string(400, '1') + std::string(100, '0') + std::string(400, '1');
    write_file(dir.file("sub/in.cdr"), swap_bytes(raw_of(pattern)));
    const cli_result r = run_cli({"--incdr", "--silencetracks", "--writecue", "other/b.cue", "sub/in.cdr"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string b = read_file(dir.file("other/b.cue"));
    char real[4096];
    // The scratch folder may lie behind a symbolic link, so the expected path is resolved the same
    // way before the comparison.
    ASSERT_NE(realpath(dir.file("sub/in.cdr").c_str(), real), nullptr);
    // Only the first line, up to the newline, holds the name; the tracks below it are covered by
    // other tests.
    EXPECT_EQ(b.substr(0, b.find('\n')), "FILE \"" + std::string(real) + "\" MOTOROLA") << "outside: absolute";
    const cli_result inside = run_cli({"--incdr", "--silencetracks", "--writecue", "sub/a.cue", "sub/in.cdr"},
                                      {.cwd = dir.path()});
    ASSERT_EQ(inside.status, 0) << inside.err;
    const std::string a = read_file(dir.file("sub/a.cue"));
    EXPECT_EQ(a.substr(0, a.find('\n')), "FILE \"in.cdr\" MOTOROLA") << "beside it: relative";
}

TEST(ImageSheetsCli, TocOfEveryBuiltAlbumPassesTheBurnersChecks)
{
    // Every check on the track layout here needs the tool's output, so the test is skipped at the
    // start and not at the end.
    if (!have("cdrdao"))
        GTEST_SKIP() << "cdrdao is not installed";
    for (const album_layout& layout : test_albums()) {
        SCOPED_TRACE(layout.name);
        const scratch_dir dir;
        const built_album album = build_album(layout);
        write_file(dir.file("in.wav"), wav_file(album_bytes_le(album)));
        // Uses the same threshold as the run below, so that these intervals can serve as the
        // expected track positions.
        const intervals in = sound_intervals(dir, {"--silencethresh", "150", "in.wav"});
        const cli_result r = run_cli({"--silencetracks", "--silencethresh", "150", "--mintrack", "0", "--gaps",
                                      "middle", "--writetoc", "img.toc", "in.wav"},
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(run_messages(r.err).find("Wrote TOC file:    img.toc\n"), std::string::npos) << r.err;
        std::string out;
        std::string err;
        // The burner's check fails on what the Red Book lines warn of.
        const bool warned = run_messages(r.err).find("Red Book: ") != std::string::npos;
        // The warnings must appear for the album of that name and for no other, so a new layout
        // with short tracks needs this line changed.
        EXPECT_EQ(warned, layout.name == "short tracks") << r.err;
        if (!warned) {
            EXPECT_EQ(peer::tool(dir, "cdrdao read-test img.toc", &out, &err), 0) << err;
        }
        // Runs for the warned album too: its layout can still be shown and compared, even where
        // the read test is left out.
        ASSERT_EQ(peer::tool(dir, "cdrdao show-toc img.toc", &out, &err), 0) << err;
        // A last track padded to a whole sector is marked END*.
        std::string shown_text = out;
        // Puts a space for the star so that the mark reads like a plain END and the text keeps its
        // length. Each pass removes one match, so searching again from the start comes to an end.
        for (std::size_t at = shown_text.find("END*"); at != std::string::npos; at = shown_text.find("END*"))
            shown_text[at + 3] = ' ';
        const std::vector<peer::shown_track> shown = peer::show_toc(shown_text);
        // Has to stop the test on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(shown.size(), in.size()) << out;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            SCOPED_TRACE(k + 1);
            EXPECT_EQ(shown[k].start, in[k].first);
            // The pregap is the silence between the end of the interval before and this start. The
            // first track has none before it, so its pregap is the whole lead-in, counted from
            // sector 0.
            EXPECT_EQ(shown[k].pregap, k == 0 ? in[0].first : in[k].first - in[k - 1].second);
            // A track ends where its interval ends, but the last one takes the silence after it as
            // well, up to the end of the image.
            EXPECT_EQ(shown[k].end, k + 1 < shown.size() ? in[k].second : static_cast<long>(album.sectors));
        }
    }
}

TEST(ImageSheetsCli, RedBookWarningsFollowTheCutLine)
{
    // Tracks of 4 s and of 1 s: the second is too short for a CD.
    const std::string pattern = std::string(300, '1') + std::string(100, '0') + std::string(75, '1');
    const scratch_dir dir;
    write_file(dir.file("in.cdr"), swap_bytes(raw_of(pattern)));
    const cli_result r = run_cli({"--incdr", "--silencetracks", "--mintrack", "0", "--writecue", "a.cue",
                                  "--writetoc", "a.toc", "in.cdr"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0C 370C 475C\n") << "sound opens its interval a delay early";
    const std::string messages = run_messages(r.err);
    // One search for three lines in a row also fixes their order: both sheets are reported first,
    // then the warning.
    const std::size_t cue = messages.find("Wrote cue sheet:   a.cue\nWrote TOC file:    a.toc\n"
                                          "Red Book: track 02 is shorter than 4 seconds\n");
    EXPECT_NE(cue, std::string::npos) << messages;
    EXPECT_EQ(messages.find("Red Book: track 01"), std::string::npos) << messages;
}

// Each row is a command that must fail with one error line and leave the folder as it was. Status
// 2 stands with names and inputs that cannot be used, and status 3 with an output that would
// replace an input.
TEST(ImageSheetsCli, RefusalsComeBeforeAnyOutput)
{
    const std::string pattern = std::string(400, '1') + std::string(100, '0') + std::string(400, '1');
    const std::string cd_wav = wav_file(raw_of(pattern));
    // 48000 Hz: converted on the way in, so no sheet can point into it.
    const std::string converted =
        wav_header44(static_cast<std::uint32_t>(raw_of(pattern).size()), 2, 48000) + raw_of(pattern);
    struct row {
        const char* name;
        std::vector<std::string> args;
        bool from_stdin;
        int status;
        std::string line;
    };
    // Clashes are found even where the spelling differs, as with x and ./x, and against track
    // names the run has yet to make: cuts 0, 5 and 9 give two tracks, so t.02 is taken while
    // nothing has been written.
    const std::vector<row> rows = {
        {"standard input", {"--silencetracks", "--writecue", "x.cue"}, true, 2,
         "--writecue and --writetoc with --silencetracks need an input file, not standard input"},
        {"TOC from standard input", {"--silencetracks", "--writetoc", "x.toc"}, true, 2,
         "--writecue and --writetoc with --silencetracks need an input file, not standard input"},
        {"converted wav", {"--silencetracks", "--writecue", "x.cue", "conv.wav"}, false, 2,
         "--writecue: the input is not CD audio as it lies on disk (16-bit stereo PCM at 44100 Hz), "
         "so no sheet can describe it"},
        {"converted wav, TOC", {"--silencetracks", "--writetoc", "x.toc", "conv.wav"}, false, 2,
         "--writetoc: the input is not CD audio as it lies on disk (16-bit stereo PCM at 44100 Hz), "
         "so no sheet can describe it"},
        {"unconverted non-CD wav", {"--noconvert", "--silencetracks", "--writecue", "x.cue", "conv.wav"}, false, 2,
         "--writecue: the input is not CD audio as it lies on disk (16-bit stereo PCM at 44100 Hz), "
         "so no sheet can describe it"},
        {"cue sheet named -", {"--silencetracks", "--writecue", "-", "in.wav"}, false, 2,
         "--writecue takes a file name, not -"},
        {"TOC named -", {"--silencetracks", "--writetoc", "-", "in.wav"}, false, 2,
         "--writetoc takes a file name, not -"},
        {"cue sheet over the output", {"--silencetracks", "-w", "o", "--writecue", "o.01", "in.wav"}, false, 2,
         "--writecue names the output file o.01"},
        {"both sheets one file", {"--silencetracks", "--writecue", "x", "--writetoc", "./x", "in.wav"}, false, 2,
         "--writecue names the file of --writetoc"},
        {"TOC over the plot", {"--silencetracks", "--silenceplot", "p.svg", "--writetoc", "p.svg", "in.wav"},
         false, 2, "--writetoc names the file of --silenceplot"},
        {"cue sheet over the input", {"--silencetracks", "--writecue", "in.wav", "in.wav"}, false, 3,
         "output file is the input file: in.wav"},
        {"TOC of a wav not named .wav", {"--silencetracks", "--writetoc", "x.toc", "in.cdr"}, false, 2,
         "--writetoc: cdrdao reads a wav file only under a name ending in .wav: in.cdr"},
        {"cue sheet over a cut track", {"-w", "out", "--cut", "1", "1", "--writecue", "out.01"}, true, 2,
         "--writecue names the output file out.01"},
        {"TOC over the last cut track", {"-w", "t", "--cut", "0", "5", "9", "--writetoc", "t.02"}, true, 2,
         "--writetoc names the output file t.02"},
        {"cue sheet over a named track", {"--name", "%n.cdr", "--cut", "0", "5", "9", "--writecue", "01.cdr"},
         true, 2, "--writecue names the output file 01.cdr"},
        {"cue sheet over the input of a cut", {"-w", "t", "--writecue", "in.wav", "in.wav"}, false, 3,
         "output file is the input file: in.wav"},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), cd_wav);
        // Wav data under another name, for the row where the TOC is refused because of the name
        // and not the content.
        write_file(dir.file("in.cdr"), cd_wav);
        write_file(dir.file("conv.wav"), converted);
        // The sound is piped in only for rows without an input file; the others get the null
        // device, so they cannot succeed by reading standard input.
        const cli_result r = run_cli(rw.args, {.in = rw.from_stdin ? input_mode::pipe : input_mode::null_device,
                                               .input = cd_wav,
                                               .cwd = dir.path()});
        EXPECT_EQ(r.status, rw.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: " + rw.line + "\n" + (rw.status == 2 ? hint : ""));
        // The three inputs and nothing else: no sheet, plot or track may be left behind. All rows
        // get the same three files, so one list fits them all.
        EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"conv.wav", "in.cdr", "in.wav"}));
        // The listing cannot show an input that was overwritten under its own name, so its content
        // is compared as well.
        EXPECT_EQ(read_file(dir.file("in.wav")), cd_wav);
    }
    // The cue sheet a run cuts by is an input too.
    const scratch_dir dir;
    const std::string sheet = "FILE \"in.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    write_file(dir.file("in.wav"), cd_wav);
    write_file(dir.file("in.cue"), sheet);
    // The sheet is named in.cue once and ./in.cue the second time, so a comparison of the plain
    // names would miss that they are one file. The message gives the name as typed.
    const cli_result r = run_cli({"--cuesheet", "in.cue", "-w", "t", "--writecue", "./in.cue"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: output file is the input file: ./in.cue\n");
    EXPECT_EQ(read_file(dir.file("in.cue")), sheet);
    EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"in.cue", "in.wav"}));
}

TEST(ImageSheetsCli, TooFewGapsAndNoclobberWriteNoSheet)
{
    // There is one stretch of silence and so one gap, which allows two tracks. Asking for three
    // needs two gaps.
    const std::string pattern = std::string(400, '1') + std::string(100, '0') + std::string(400, '1');
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav_file(raw_of(pattern)));
    const cli_result few = run_cli({"--silencetracks", "--tracks", "3", "--writecue", "x.cue", "--writetoc",
                                    "x.toc", "in.wav"},
                                   {.cwd = dir.path()});
    EXPECT_EQ(few.status, 2);
    EXPECT_EQ(few.out, "");
    EXPECT_EQ(own_error_lines(few.err), "tracksaw: error: found 1 gaps, too few for 3 tracks\n");
    EXPECT_EQ(folder_files(dir.path()), std::vector<std::string>{"in.wav"});

    // Just one of the two sheets exists in each round, yet the run asks for both. The other must
    // not be written either, so both names have to be checked before the first sheet is made.
    for (const char* existing : {"x.cue", "x.toc"}) {
        SCOPED_TRACE(existing);
        write_file(dir.file(existing), "keep");
        const cli_result r = run_cli({"--noclobber", "--silencetracks", "--writecue", "x.cue", "--writetoc",
                                      "x.toc", "in.wav"},
                                     {.cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(own_error_lines(r.err), std::string("tracksaw: error: file exists: ") + existing + "\n");
        EXPECT_EQ(read_file(dir.file(existing)), "keep");
        // The missing second sheet shows here, as the list holds the input and the kept file
        // alone.
        EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"in.wav", existing}));
        // Removed so that the next round meets only its own file, and so that the last run finds
        // x.cue free.
        ASSERT_EQ(run_shell("rm '" + dir.file(existing) + "'"), 0);
    }
    const cli_result fine = run_cli({"--noclobber", "--silencetracks", "--writecue", "x.cue", "in.wav"},
                                    {.cwd = dir.path()});
    EXPECT_EQ(fine.status, 0) << fine.err;
    // The default delay of 30 puts the first end at 400 + 30 = 430 and the second start at 500 -
    // 30 = 470. It also shows that --noclobber does not hinder a sheet whose name is free.
    EXPECT_EQ(read_file(dir.file("x.cue")), expected_cue("in.wav", "WAVE", {{0, 430}, {470, 900}}));
}

}  // namespace
