// Cutting an image by its cue sheet, end to end: built images and sheets,
// every track compared with the slice of the image it must hold, the cut
// points against cuebreakpoints and a hidden track against shnsplit.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/cue_fixtures.h"
#include "layout/peer_tools.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/program_path.h"
#include "support/run_messages.h"
#include "support/settings_report.h"
#include "support/same_bytes.h"

namespace {

using cue_fixtures::lines;
using cue_fixtures::msf;

// Bytes in one sector of CD audio, 1/75 s of 16-bit stereo: 44100 * 4 / 75 = 2352. It is a signed
// long so that it multiplies directly with the sector numbers below, and every expected byte
// offset is a multiple of it.
constexpr long sector = 2352;
// Expected after errors about the command line, but not after errors in the sheet's own text. The
// comparisons take the whole error output, so the final newline counts.
const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";

// The half-open sector range [from, to) as bytes: slice(le, 150, 400) starts at byte 352800 and
// takes 588000. `from` must not be above `to`, as the negative difference would become a huge
// count and take everything to the end. A `from` past the end makes substr throw.
std::string slice(const std::string& le, long from, long to)
{
    return le.substr(static_cast<std::size_t>(from * sector), static_cast<std::size_t>((to - from) * sector));
}

// Built in place: g++ 12 at -O3 misreads `"0" + std::string` as an overlapping copy.
std::string two(int n)
{
    std::string s = std::to_string(n);
    // One digit gets a zero in front, so 5 gives "05" and 12 stays as it is. Negative numbers are
    // not expected here.
    if (n < 10)
        s.insert(s.begin(), '0');
    return s;
}

// One expected output file. The range is half-open, and in the tables each track starts where the
// one before ends, so together the tracks cover the image without gap or overlap. Number 0 is the
// audio ahead of the first track of the sheet.
struct out_track {
    int number;
    long from;  // sectors of the image
    long to;
};

// Three ways to store the same samples: inside a wav file, as bare little-endian bytes, or as bare
// bytes with each pair swapped.
enum class image_type { wave, binary, motorola };

// One image and sheet with the tracks expected from it in each gap mode. The two lists may differ
// in length, because a track 00 can exist in one mode and not in the other.
struct split_row {
    const char* name;
    image_type type;
    // Also the end of the last track in both lists, since a sheet holds start times only.
    long sectors;  // of the image
    // Kept apart from the FILE line so that the same tracks can be put under another image type,
    // as the shnsplit comparison does.
    std::vector<std::string> body;  // the sheet after its FILE line
    std::vector<out_track> append;
    std::vector<out_track> prepend;
};

// The chain ends in MOTOROLA for whatever is neither wave nor binary, and image_bytes ends the
// same way. A new enumerator needs an arm in both, or its sheet and image would be built as
// motorola.
const char* type_word(image_type t)
{
    return t == image_type::wave ? "WAVE" : t == image_type::binary ? "BINARY" : "MOTOROLA";
}

// `le` stays the reference for all three types. Only the stored form changes, so a motorola image
// has to be swapped back by the program before its tracks can equal slices of `le`.
std::string image_bytes(image_type t, const std::string& le)
{
    return t == image_type::wave ? wav_file(le) : t == image_type::binary ? le : swap_bytes(le);
}

// Built on the first call and then shared by two tests, so a test that needs a changed row has to
// copy it. The last two rows differ in how late the first track starts: 2 s (150 sectors) stays
// part of that track, while 4 s (300 sectors) becomes a track 00 in both modes.
const std::vector<split_row>& split_rows()
{
    // Append mode cuts at INDEX 01 and prepend mode at INDEX 00 where there is one. In the first
    // row track 2 thus starts at 6 * 75 + 10 = 460 or at 5 * 75 = 375, while track 3 has no INDEX
    // 00 and starts at 900 both ways. INDEX 02 never cuts. In the second row append mode leaves
    // sectors 0 to 320 as track 00, but in prepend mode INDEX 00 at zero makes them part of track
    // 1.
    static const std::vector<split_row> rows = {
        {"pregaps in the middle",
         image_type::wave,
         1800,
         {"PERFORMER \"Band\"", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO", "INDEX 00 00:05:00",
          "INDEX 01 00:06:10", "TRACK 03 AUDIO", "INDEX 01 00:12:00", "TRACK 04 AUDIO", "INDEX 00 00:17:30",
          "INDEX 01 00:18:00", "INDEX 02 00:20:00"},
         {{1, 0, msf(0, 6, 10)}, {2, msf(0, 6, 10), msf(0, 12, 0)}, {3, msf(0, 12, 0), msf(0, 18, 0)},
          {4, msf(0, 18, 0), 1800}},
         {{1, 0, msf(0, 5, 0)}, {2, msf(0, 5, 0), msf(0, 12, 0)}, {3, msf(0, 12, 0), msf(0, 17, 30)},
          {4, msf(0, 17, 30), 1800}}},
        {"hidden track before INDEX 01 of track 1",
         image_type::binary,
         900,
         {"TRACK 01 AUDIO", "INDEX 00 00:00:00", "INDEX 01 00:04:20", "TRACK 02 AUDIO", "INDEX 00 00:09:00",
          "INDEX 01 00:10:00"},
         {{0, 0, msf(0, 4, 20)}, {1, msf(0, 4, 20), msf(0, 10, 0)}, {2, msf(0, 10, 0), 900}},
         {{1, 0, msf(0, 9, 0)}, {2, msf(0, 9, 0), 900}}},
        {"first track 2 s late, its pregap; numbers not from 1; PREGAP moves nothing",
         image_type::motorola,
         700,
         {"TRACK 05 AUDIO", "INDEX 01 00:02:00", "TRACK 07 AUDIO", "PREGAP 00:02:00", "INDEX 01 00:05:00",
          "POSTGAP 00:01:00"},
         {{5, 0, msf(0, 5, 0)}, {7, msf(0, 5, 0), 700}},
         {{5, 0, msf(0, 5, 0)}, {7, msf(0, 5, 0), 700}}},
        {"first track 4 s late: a track 00 in both modes",
         image_type::wave,
         700,
         {"TRACK 01 AUDIO", "INDEX 01 00:04:00", "TRACK 02 AUDIO", "INDEX 00 00:06:00", "INDEX 01 00:07:00"},
         {{0, 0, 300}, {1, 300, msf(0, 7, 0)}, {2, msf(0, 7, 0), 700}},
         {{0, 0, 300}, {1, 300, msf(0, 6, 0)}, {2, msf(0, 6, 0), 700}}},
    };
    return rows;
}

// The FILE line comes first and its name is quoted; other tests here write the name without
// quotes, so both spellings get used. `image` is written as given, which lets the caller choose a
// name relative to the sheet.
std::string sheet_text(const split_row& row, const std::string& image)
{
    return lines(std::vector<std::string>{std::string("FILE \"") + image + "\" " + type_word(row.type)}) +
           lines(row.body);
}

// "0C", "75C" ... as a user would type the starts, then 0 for the end.
std::string cut_report_first(const std::vector<out_track>& tracks)
{
    // In every row the first expected track starts at sector 0, with or without a track 00, so the
    // report must show that nothing is skipped even when INDEX 01 of the first track comes later.
    return cut_text(static_cast<std::uint64_t>(tracks.front().from));
}

// Runs each row in each mode in a folder of its own, then checks the tracks, the list of files and
// the report. The comparison with cuebreakpoints comes last and needs the tool installed; the
// other checks run without it.
TEST(CueSheetCli, SplitsTheImageInBothGapModes)
{
    const bool peer = have_program("cuebreakpoints");
    for (const split_row& row : split_rows()) {
        for (const char* mode : {"append", "prepend"}) {
            SCOPED_TRACE(std::string(row.name) + ", " + mode);
            // The std::string makes this a comparison of text; comparing `mode` with a literal
            // directly would compare two pointers.
            const std::vector<out_track>& want = std::string(mode) == "append" ? row.append : row.prepend;
            const scratch_dir dir;
            // The image is found beside the sheet, not in the working folder.
            ASSERT_EQ(run_shell("mkdir '" + dir.file("disc") + "' '" + dir.file("out") + "'"), 0);
            const std::string le = sectors_le(static_cast<std::size_t>(row.sectors));
            // The name has no extension that could hint at the format, so the type word in the
            // FILE line has to carry it.
            write_file(dir.file("disc/image"), image_bytes(row.type, le));
            // The sheet says just "image" although the program runs one folder higher. The report
            // must therefore show disc/image, the name joined to the sheet's folder.
            write_file(dir.file("disc/x.cue"), sheet_text(row, "image"));
            // No input is given on the command line, so the image can only be found through the
            // FILE line. The tracks go to a folder that starts out empty, which makes the file
            // list below exact.
            const cli_result r = run_cli({"--cuesheet", "disc/x.cue", "--gaps", mode, "--toraw", "-o", "-w", "out/t"},
                                         {.cwd = dir.path()});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(own_error_lines(r.err), "");

            std::vector<std::string> names;
            // Collects the names in the order of the expected tracks. Their numbers rise and have
            // two digits, so this is also sorted order.
            for (const out_track& t : want) {
                const std::string name = "t." + two(t.number);
                names.push_back(name);
                // Compared with the little-endian reference whatever the image type, so a byte
                // order mistake fails here even where the cut points are right.
                EXPECT_TRUE(same_bytes(read_file(dir.file("out/" + name)), slice(le, t.from, t.to))) << name;
            }
            // Compares the whole list, so a surplus file, such as a track 00 in the wrong mode,
            // fails as well as a missing one.
            EXPECT_EQ(folder_files(dir.file("out")), names);

            EXPECT_EQ(report_value(r.out, "Input filename:     "), "disc/image");
            // Neighbouring tracks share a cut, so n tracks have n + 1 of them: four tracks need
            // five, counting the end of the image.
            EXPECT_EQ(report_value(r.out, "Number of cuts:     "), std::to_string(want.size() + 1));
            EXPECT_EQ(report_value(r.out, "Skipping before:    "), cut_report_first(want) + "  (excl) (first cut)");
            // No line of the sheet gives this value; it has to come from the length of the image.
            EXPECT_EQ(report_value(r.out, "Skipping after:     "),
                      cut_text(static_cast<std::uint64_t>(row.sectors)) + "  (incl) (last cut)");
            // Binary and motorola both count as raw here. Only the byte order line below tells
            // them apart.
            const std::string expect_format = row.type == image_type::wave ? "wav -> raw" : "raw -> raw";
            EXPECT_EQ(report_value(r.out, "Format in, out:     "), expect_format);
            EXPECT_EQ(report_value(r.out, "Byte order in, out: "),
                      std::string(row.type == image_type::motorola ? "big" : "little") + " -> little");

            // Goes on to the next row and does not leave the test, so all the checks above run for
            // every row without the tool too.
            if (!peer)
                continue;
            // From track 2 on: cuebreakpoints prints one point per track after the first
            // (and, in prepend mode, sometimes one for the first track too).
            std::string out;
            // `mode` fits into the option name, giving --append-gaps or --prepend-gaps.
            ASSERT_EQ(peer::tool(dir, std::string("cuebreakpoints --") + mode + "-gaps disc/x.cue", &out), 0);
            std::vector<long> points = peer::breakpoints(out);
            std::vector<long> ours;
            // Track 00 is left out, then the erase below drops the first numbered track. The last
            // row in append mode starts at 0, 300 and 525: leaving out track 00 gives 300 and 525,
            // and the erase leaves 525. That erase needs at least one numbered track in the row.
            for (const out_track& t : want)
                if (t.number != 0)
                    ours.push_back(t.from);
            ours.erase(ours.begin());
            // Has to stop the test, because with fewer points than tracks the erase below would
            // step back past the start of the vector.
            ASSERT_GE(points.size(), ours.size()) << out;
            // Keeps only the last points, as many as we have, which removes the extra one for the
            // first track if it was printed.
            points.erase(points.begin(), points.end() - static_cast<long>(ours.size()));
            EXPECT_EQ(points, ours) << out;
        }
    }
    // Stands after the loop because GTEST_SKIP returns from the test: earlier, it would drop the
    // checks that need no tool.
    if (!peer)
        GTEST_SKIP() << "cuebreakpoints (cuetools) is not installed: cut points not compared with it";
}

// Gives the same wav image and sheet to both programs and compares the length of the hidden track,
// first with shnsplit's file and then with the sector count in the table.
TEST(CueSheetCli, HiddenTrackHasTheLengthOfShnsplitsTrack00)
{
    if (!have_program("shnsplit"))
        GTEST_SKIP() << "shnsplit (shntool) is not installed";
    for (const split_row& row : split_rows()) {
        // Only rows whose append list begins with track 00 have a hidden track to compare; these
        // are the second and the fourth.
        if (row.append.front().number != 0)
            continue;
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const std::string le = sectors_le(static_cast<std::size_t>(row.sectors));
        write_file(dir.file("image.wav"), wav_file(le));
        // A copy, since the table is shared and const. The type is changed so that the FILE line
        // agrees with the wav image written above, also for the row that is binary in the table.
        split_row as_wav = row;
        as_wav.type = image_type::wave;
        write_file(dir.file("x.cue"), sheet_text(as_wav, "image.wav"));
        // No --gaps is given, yet the length is taken from the append list. The second row has a
        // track 00 in append mode only, so this also pins append as the default.
        const cli_result r = run_cli({"--cuesheet", "x.cue", "--towav", "-w", "t"}, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string out;
        ASSERT_EQ(peer::tool(dir, "shnsplit -q -o wav -f x.cue image.wav", &out), 0);
        const std::string theirs = read_file(dir.file("split-track00.wav"));
        const std::string ours = read_file(dir.file("t.00"));
        // 44 bytes is a plain wav header, so a larger file proves that shnsplit wrote audio and
        // that the equality below does not hold between two empty tracks.
        ASSERT_GT(theirs.size(), 44u);
        EXPECT_EQ(ours.size(), theirs.size());
        // Less the header, the second row must give 320 * 2352 = 752640 bytes and the fourth 300 *
        // 2352 = 705600.
        EXPECT_EQ(static_cast<long>(ours.size()) - 44, (row.append[0].to - row.append[0].from) * sector);
    }
}

// The sheet still supplies the cut points while the command line replaces the image, first by a
// named file and then by standard input.
TEST(CueSheetCli, InputAndFormatFromTheCommandLineWin)
{
    const scratch_dir dir;
    const std::string le = sectors_le(400);
    // The sheet names a wav file that is not there; the command line gives
    // the image as raw big-endian samples.
    write_file(dir.file("x.cue"), lines({"FILE \"missing.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00",
                                         "TRACK 02 AUDIO", "INDEX 01 00:02:00"}));
    // Swapped samples under a sheet that says WAVE: the tracks can equal slices of `le` only if
    // --incdr decides how the image is read.
    write_file(dir.file("img.cdr"), swap_bytes(le));
    const cli_result r = run_cli({"--cuesheet", "x.cue", "--incdr", "-r", "img.cdr", "--toraw", "-o", "-w", "t"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report_value(r.out, "Input filename:     "), "img.cdr");
    // INDEX 01 00:02:00 is 2 * 75 = sector 150, where the first track ends and the second begins.
    EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), slice(le, 0, 150)));
    EXPECT_TRUE(same_bytes(read_file(dir.file("t.02")), slice(le, 150, 400)));

    // "-" is standard input, here a redirected file.
    write_file(dir.file("y.cue"), lines({"FILE \"missing.bin\" BINARY", "TRACK 01 AUDIO", "INDEX 01 00:05:00"}));
    // No format option this time, and the little-endian bytes must come out unchanged. The only
    // track starts at 5 * 75 = 375, late enough for a track 00 ahead of it, so one INDEX gives two
    // files.
    const cli_result s = run_cli({"--cuesheet", "y.cue", "--toraw", "-o", "-r", "-", "-w", "u"},
                                 {.in = input_mode::file, .input = le, .cwd = dir.path()});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(report_value(s.out, "Input filename:     "), "(stdin)");
    EXPECT_TRUE(same_bytes(read_file(dir.file("u.00")), slice(le, 0, 375)));
    EXPECT_TRUE(same_bytes(read_file(dir.file("u.01")), slice(le, 375, 400)));
}

// Two ways to a single range on standard output: a sheet with one track, then --cut with times in
// place of sector numbers.
TEST(CueSheetCli, OneTrackToStandardOutputAndTimeFormsInCutNumbers)
{
    const scratch_dir dir;
    const std::string le = sectors_le(300);
    write_file(dir.file("image.bin"), le);
    write_file(dir.file("x.cue"), lines({"FILE image.bin BINARY", "TRACK 01 AUDIO", "INDEX 01 00:00:00"}));
    // Without -w the only track goes to standard output. It must equal the image exactly, so no
    // report or message may be mixed into it.
    const cli_result r = run_cli({"--cuesheet", "x.cue", "--toraw", "-o"}, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(r.out, le));

    // The same cut by hand, in the forms cue tools print.
    for (const std::vector<std::string>& cuts :
         {std::vector<std::string>{"0:00.10", "0:01:05"}, std::vector<std::string>{"0:00.133", "0:01.05"}}) {
        // Two digits after the point are frames and three are milliseconds: "0:00.10" is sector
        // 10, and "0:00.133" is 0.133 * 75 = 9.975, which has to be rounded to 10 and not cut down
        // to 9. "0:01:05" and "0:01.05" are both 75 + 5 = 80.
        SCOPED_TRACE(cuts[0]);
        const cli_result c = run_cli(std::vector<std::string>{"--inraw", "-i", "--toraw", "-o", "-r", "image.bin", "--cut"} + cuts,
                                     {.cwd = dir.path()});
        ASSERT_EQ(c.status, 0) << c.err;
        EXPECT_TRUE(same_bytes(c.out, slice(le, 10, 80)));
    }
}

// The sheet from standard input names its image from the working folder;
// the input can then not be standard input as well.
TEST(CueSheetCli, SheetFromStandardInput)
{
    const scratch_dir dir;
    const std::string le = sectors_le(400);
    write_file(dir.file("image.bin"), le);
    const std::string sheet = lines({"FILE image.bin BINARY", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                                     "INDEX 01 00:02:00"});
    // A pipe can not be rewound and a redirected file can, so the sheet must be readable in both
    // forms.
    for (const input_mode how : {input_mode::pipe, input_mode::file}) {
        SCOPED_TRACE(how == input_mode::pipe ? "piped" : "redirected");
        const cli_result r =
            run_cli({"--cuesheet", "-", "--toraw", "-o", "-w", "t"}, {.in = how, .input = sheet, .cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        // The sheet has no folder of its own here, so the name appears without one.
        EXPECT_EQ(report_value(r.out, "Input filename:     "), "image.bin");
        EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), slice(le, 0, 150)));
        EXPECT_TRUE(same_bytes(read_file(dir.file("t.02")), slice(le, 150, 400)));
    }
    // Each pair holds the arguments and the error text after the program's prefix. The first is
    // about the command line and brings the usage hint; the second is about the sheet and does
    // not.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"--cuesheet", "-", "-w", "u", "-"},
         "--cuesheet - reads the sheet from standard input: the input can not be - too\n" + hint},
        {{"--cuesheet", "-", "-w", "u"}, "cue sheet (stdin) line 3: malformed time 1:2 (MM:SS:FF)\n"},
    };
    for (const auto& [args, error] : refusals) {
        SCOPED_TRACE(error);
        // Both runs get the sheet with the malformed time. The first must complain only about the
        // doubled "-", so that check has to come before the sheet is parsed.
        const cli_result r = run_cli(args, {.in = input_mode::pipe,
                                            .input = lines({"FILE image.bin BINARY", "TRACK 01 AUDIO", "INDEX 01 1:2"}),
                                            .cwd = dir.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: " + error);
        EXPECT_FALSE(file_exists(dir.file("u.01")));
    }
}

// An image from a pipe can end before tracks of its sheet start: they are
// named after the last track written, and the run fails.
TEST(CueSheetCli, TracksStartingAfterTheEndOfAPipedImage)
{
    // The tracks start at sectors 0, 150, 300 and 375.
    const std::string sheet = lines({"FILE image.bin BINARY", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                                     "INDEX 01 00:02:00", "TRACK 03 AUDIO", "INDEX 01 00:04:00", "TRACK 04 AUDIO",
                                     "INDEX 01 00:05:00"});
    // The length of the piped image and the files the run should leave before it fails.
    struct row {
        long sectors;
        std::vector<std::string> written;
    };
    // At exactly the start of track 03 that track is opened, and stays empty.
    for (const row& w : {row{250, {"t.01", "t.02"}}, row{300, {"t.01", "t.02", "t.03"}}}) {
        SCOPED_TRACE(w.sectors);
        const scratch_dir dir;
        write_file(dir.file("x.cue"), sheet);
        const std::string le = sectors_le(static_cast<std::size_t>(w.sectors));
        // A pipe tells no length in advance, so the program learns only by reading that tracks are
        // missing. A sheet is asked for with --writecue to show what becomes of it when the run
        // fails.
        const cli_result r = run_cli({"--cuesheet", "x.cue", "--toraw", "-o", "-w", "t", "--writecue", "t.cue", "-"},
                                     {.in = input_mode::pipe, .input = le, .cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        // The same line for both lengths: with 300 sectors track 03 has a file but no audio, and
        // it still counts as starting after the end.
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: cue sheet tracks 03 to 04 start after the input's end\n");
        std::string messages;
        for (const std::string& name : w.written) {
            // Track 01 is whole at 150 sectors and track 02 takes what is left, 100 or 150
            // sectors. Track 03, where it is opened, holds 0 bytes.
            const long bytes = name == "t.01" ? 150 * sector : name == "t.02" ? (w.sectors - 150) * sector : 0;
            messages += opening_w(name) + track_stats(bytes, name, false);
        }
        // Opening and statistics messages for the files written, with no totals after them, since
        // the run ends in an error.
        EXPECT_EQ(run_messages(r.out), messages);
        EXPECT_TRUE(same_bytes(read_file(dir.file("t.02")), slice(le, 150, w.sectors)));
        // The folder may hold only the input sheet and the tracks, so t.cue must not have been
        // written. The sheet's name is added in front and sorted into place to match the listing.
        std::vector<std::string> files = w.written;
        files.insert(files.begin(), "x.cue");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(folder_files(dir.path()), files);
    }
}

// An image from a FIFO named in the sheet, from a process substitution and
// from a pipe gives the tracks the regular file gives: the check that WAVE is
// a wav file reads nothing the run does not read itself.
TEST(CueSheetCli, FifoAndProcessSubstitutionImagesGiveTheFilesTracks)
{
    // Process substitution is a bash feature that a plain sh may lack, so the shell is looked up
    // by name.
    const std::string bash = program_path("bash");
    if (bash.empty())
        GTEST_SKIP() << "bash is not installed: no process substitution";
    const scratch_dir dir;
    const std::string le = sectors_le(400);
    write_file(dir.file("album.wav"), wav_file(le));
    const std::vector<std::string> body = {"TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                                           "INDEX 01 00:02:00"};
    write_file(dir.file("album.cue"), lines(std::vector<std::string>{"FILE \"album.wav\" WAVE"}) + lines(body));
    write_file(dir.file("fifo.cue"), lines(std::vector<std::string>{"FILE \"fifo.wav\" WAVE"}) + lines(body));
    // What is read from a FIFO is gone, so a check that opened it, read the head and closed it
    // again would leave the run without its header.
    ASSERT_EQ(mkfifo(dir.file("fifo.wav").c_str(), 0644), 0);
    const std::vector<std::string> args = {"--towav", "--quiet", "-w"};
    struct way {
        const char* name;
        std::string shell;  // runs the program as "$0" "$@" with the output base appended
    };
    // The writer to the FIFO runs in the background because opening a FIFO waits for the other
    // side; in the foreground it would never return. exec makes the program's exit status that of
    // the shell, and in the pipe line it already is, as the program comes last. The last two ways
    // name the input themselves and use only the cut points of album.cue.
    const way ways[] = {
        {"regular file", "exec \"$0\" \"$@\" --cuesheet album.cue"},
        {"FIFO named in the sheet", "cat album.wav > fifo.wav & exec \"$0\" \"$@\" --cuesheet fifo.cue"},
        {"process substitution", "exec \"$0\" \"$@\" --cuesheet album.cue <(cat album.wav)"},
        {"pipe", "cat album.wav | \"$0\" \"$@\" --cuesheet album.cue -"},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        // The index of the way, found from the element's address, gives each run its own names t0
        // to t3. A track left by an earlier way can thus not pass for one of this run.
        const std::string base = std::string("t") + std::to_string(&w - ways);
        // With bash -c the word after the script becomes $0 and the rest "$@". The program path
        // and its arguments land there, and the script decides what surrounds them.
        const cli_result r =
            run_cli(args + std::vector<std::string>{base}, {.cwd = dir.path(), .prefix = {bash, "-c", w.shell}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(read_file(dir.file(base + ".01")), wav_file(slice(le, 0, 150))));
        EXPECT_TRUE(same_bytes(read_file(dir.file(base + ".02")), wav_file(slice(le, 150, 400))));
    }

    // An MP3 file behind a FIFO is refused as the run reads its head, before any track.
    const std::string mp3 = "ID3\4" + std::string(5000, '\1');
    // Starts with the mark of an ID3 tag, so it matches neither the wav forms nor FLAC in the
    // first bytes.
    write_file(dir.file("album.mp3"), mp3);
    const cli_result r = run_cli({"-w", "f"}, {.cwd = dir.path(),
                                               .prefix = {bash, "-c",
                                                          "cat album.mp3 > fifo.wav & exec \"$0\" \"$@\" "
                                                          "--cuesheet fifo.cue --quiet"}});
    // Status 2, as for other faults in what the sheet says. Status 3 is expected where a file can
    // not be opened or read, or where the input ends too early.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: cue sheet fifo.cue line 1: FILE fifo.wav is WAVE but neither a "
                                      "wav file (RIFF, RF64 or BW64) nor FLAC\n");
    EXPECT_FALSE(file_exists(dir.file("f.01")));
}

// One command line with the exact error it must give. The status and the hint flag together decide
// whether the usage hint is expected as well.
struct refusal_row {
    const char* name;
    // If empty, no x.cue is written at all, for the rows that name another sheet.
    std::string sheet;  // written as x.cue beside a wav image of 200 sectors
    std::vector<std::string> args;
    int status;
    std::string line;  // the error line, without the usage hint
    // False for faults in the sheet's text, which also end with status 2. Rows with status 3 can
    // leave it true, as the check looks at the status first.
    bool hint = true;  // the usage hint follows a status 2 about the command line
};

TEST(CueSheetCli, RefusalsComeBeforeAnyOutput)
{
    const std::string good = lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00"});
    const std::vector<std::string> base = {"--cuesheet", "x.cue", "-w", "t"};
    const std::vector<refusal_row> rows = {
        {"unreadable sheet", "", {"--cuesheet", "none.cue", "-w", "t"}, 3,
         "tracksaw: error: reading cue sheet none.cue (No such file or directory)"},
        {"a folder as the sheet", "", {"--cuesheet", ".", "-w", "t"}, 3,
         "tracksaw: error: reading cue sheet . (Is a directory)"},
        {"with --cut", good, {"--cuesheet", "x.cue", "-w", "t", "--cut", "0", "10"}, 2,
         "tracksaw: error: --cuesheet and --cut can not be used together"},
        {"--gaps middle", good, base + std::vector<std::string>{"--gaps", "middle"}, 2,
         "tracksaw: error: --gaps middle is for --silencetracks, not for --cuesheet"},
        {"--gaps of another value", good, base + std::vector<std::string>{"--gaps", "centre"}, 2,
         "tracksaw: error: --gaps takes append, prepend or middle, not centre"},
        {"frame 75", lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:75"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 3: frames of 00:00:75 not below 75", false},
        {"seconds 60", lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:60:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 3: seconds of 00:60:00 not below 60", false},
        {"index numbers skip", lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "INDEX 03 00:01:00"}),
         base, 2, "tracksaw: error: cue sheet x.cue line 4: index 03 after index 01 (numbers go up by one)", false},
        {"times go back",
         lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:01:00", "TRACK 02 AUDIO", "INDEX 01 00:00:50"}),
         base, 2, "tracksaw: error: cue sheet x.cue line 5: index time 00:00:50 not after the one before (00:01:00)", false},
        {"no INDEX 01", lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 00 00:00:00", "TRACK 02 AUDIO",
                               "INDEX 01 00:01:00"}),
         base, 2, "tracksaw: error: cue sheet x.cue line 2: track 01 has no INDEX 01", false},
        {"track numbers fall", lines({"FILE \"image.wav\" WAVE", "TRACK 02 AUDIO", "INDEX 01 00:00:00", "TRACK 01 AUDIO",
                                      "INDEX 01 00:01:00"}),
         base, 2, "tracksaw: error: cue sheet x.cue line 4: track 01 after track 02 (numbers must increase)", false},
        {"track 100", lines({"FILE \"image.wav\" WAVE", "TRACK 100 AUDIO", "INDEX 01 00:00:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 2: track number 100 not from 1 to 99", false},
        {"data track", lines({"FILE \"image.wav\" WAVE", "TRACK 01 MODE1/2352", "INDEX 01 00:00:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 2: track 01 is MODE1/2352, not AUDIO", false},
        {"a second FILE that is not there",
         good + lines({"FILE \"other.wav\" WAVE", "TRACK 02 AUDIO", "INDEX 01 00:01:00"}), base, 3,
         "tracksaw: error: opening file other.wav (No such file or directory)"},
        {"an index past the end of its FILE",
         good + lines({"FILE \"image.wav\" WAVE", "TRACK 02 AUDIO", "INDEX 01 00:02:50"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 6: index 01 at 00:02:50 not before the end of FILE image.wav "
         "(00:02:50)",
         false},
        {"a second FILE that is not a wav file",
         good + lines({"FILE \"x.cue\" WAVE", "TRACK 02 AUDIO", "INDEX 01 00:00:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 4: FILE x.cue is WAVE but neither a wav file (RIFF, RF64 or BW64) "
         "nor FLAC",
         false},
        {"an input with a sheet of many FILEs",
         good + lines({"FILE \"image.wav\" WAVE", "TRACK 02 AUDIO", "INDEX 01 00:00:00"}),
         base + std::vector<std::string>{"image.wav"}, 2,
         "tracksaw: error: --cuesheet: a sheet of many FILEs names its inputs, so none may be given"},
        {"AIFF", lines({"FILE \"image.aiff\" AIFF", "TRACK 01 AUDIO", "INDEX 01 00:00:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 1: file type AIFF not read (WAVE, FLAC, BINARY or MOTOROLA)", false},
        {"MP3", lines({"FILE \"image.mp3\" MP3", "TRACK 01 AUDIO", "INDEX 01 00:00:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 1: file type MP3 not read (WAVE, FLAC, BINARY or MOTOROLA)", false},
        {"index past the end of the image",
         lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO", "INDEX 01 00:02:50"}),
         base, 2, "tracksaw: error: cue sheet x.cue line 5: index 01 at 00:02:50 not before the end of the input (00:02:50)", false},
        {"WAVE that is not a wav file", lines({"FILE \"image.mp3\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 1: FILE image.mp3 is WAVE but neither a wav file (RIFF, RF64 or BW64) "
         "nor FLAC", false},
        {"FLAC that is not a FLAC file", lines({"FILE \"image.wav\" FLAC", "TRACK 01 AUDIO", "INDEX 01 00:00:00"}), base,
         2, "tracksaw: error: cue sheet x.cue line 1: FILE image.wav is FLAC but not a FLAC file", false},
        // The system would open the name cut at the NUL: image.wav.
        {"a NUL in the FILE name",
         lines({"REM", "FILE \"image.wav" + std::string(1, '\0') + "x\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00"}),
         base, 2, "tracksaw: error: cue sheet x.cue line 2: FILE name holds a NUL byte", false},
        {"text after an INDEX time",
         lines({"FILE \"image.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00 00:01:00"}), base, 2,
         "tracksaw: error: cue sheet x.cue line 3: text after the index time: 00:01:00", false},
    };
    for (const refusal_row& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("image.wav"), wav_file(sectors_le(200)));
        // Made for the row that calls it WAVE. No image.aiff is written: that row expects the type
        // word to be refused before anyone asks whether the file exists.
        write_file(dir.file("image.mp3"), "ID3\4" + std::string(5000, '\1'));
        if (!row.sheet.empty())
            write_file(dir.file("x.cue"), row.sheet);
        // Taken after the row's own files are written and before the run, so any difference later
        // is the program's doing.
        const std::vector<std::string> before = folder_files(dir.path());
        const cli_result r = run_cli(row.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, row.status);
        // The full text is compared, so a second error line, or a hint where none belongs, fails
        // too.
        EXPECT_EQ(own_error_lines(r.err), row.line + "\n" + (row.status == 2 && row.hint ? hint : ""));
        EXPECT_EQ(folder_files(dir.path()), before);
        // Not even the report may appear, which places the refusal ahead of all normal output.
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
