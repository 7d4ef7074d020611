/*
 * Checks --silencetracks, which prints one line of cut numbers, against albums built with known
 * gaps and against small patterns. For the albums, silence_tracks runs the program and collects
 * the numbers, expected_cuts works out the same numbers from --silencecuts and the verbose table,
 * and cut_and_join cuts the input at them to compare the samples. These helpers need in.wav in the
 * scratch directory before they are called. album_files builds each list of albums once and shares
 * it between the tests. The last tests cover too few gaps, the report line and refused options.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "silence_fixtures.h"
#include "support/albums.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/cut_line.h"
#include "support/run_messages.h"

namespace {

using silence_fixtures::constant_sector;
using silence_fixtures::from_pattern;

// One album in three forms: its description, the generated samples with the positions of gaps and
// pauses, and the bytes to write to disk. The tests take the expected gaps and the sector count
// from built, not from the program.
struct album_file {
    album_layout layout;
    built_album built;
    std::string wav;  // the album as a wav file
};

// Builds the albums of a list on first use and keeps them until the process ends. A list is known
// by the name of its first layout alone, so layouts must not be empty and no two lists may begin
// with the same name. Adding a list can move the entries of cache, so finish with one returned
// reference before asking for a new list.
const std::vector<album_file>& album_files(const std::vector<album_layout>& layouts)
{
    static std::vector<std::vector<album_file>> cache;
    for (const std::vector<album_file>& c : cache)
        if (!c.empty() && c.front().layout.name == layouts.front().name)
            return c;
    std::vector<album_file> files;
    for (const album_layout& s : layouts) {
        built_album b = build_album(s);
        // The wav bytes have to be made before b is moved into the entry below.
        std::string wav = wav_file(album_bytes_le(b));
        files.push_back({s, std::move(b), std::move(wav)});
    }
    cache.push_back(std::move(files));
    return cache.back();
}

// The values of --gaps. append is also the default: the small rows without --gaps cut where the
// next interval starts.
const char* const modes[] = {"append", "prepend", "middle"};

struct tracks_run {
    cli_result result;
    std::vector<std::uint64_t> cuts;
};

// Runs --silencetracks on in.wav with args added. A failed run is reported but does not stop the
// test; cuts then stays empty, and the caller's comparisons run against no cuts.
tracks_run silence_tracks(const scratch_dir& dir, const std::vector<std::string>& args)
{
    tracks_run t;
    t.result = run_cli(std::vector<std::string>{"--silencetracks", "-r", "in.wav"} + args, {.cwd = dir.path()});
    EXPECT_EQ(t.result.status, 0) << t.result.err;
    if (t.result.status == 0)
        t.cuts = cut_numbers(t.result.out);
    return t;
}

// The tracks cut at `cuts` to little-endian raw, one after another.
std::string cut_and_join(const scratch_dir& dir, const std::vector<std::uint64_t>& cuts)
{
    // --toraw with -o gives little-endian samples without a header, the form of album_bytes_le, so
    // the joined tracks can be compared with it directly.
    std::vector<std::string> args = {"--quiet", "-r", "in.wav", "--toraw", "-o", "-w", "t", "--cut", "--"};
    for (const std::uint64_t c : cuts)
        args.push_back(std::to_string(c) + "C");
    const cli_result r = run_cli(args, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string joined;
    // A list of n cut numbers bounds n - 1 tracks. Their file numbers have at least two digits, so
    // t.09 is followed by t.10.
    for (std::size_t k = 1; k < cuts.size(); ++k) {
        const std::string name = (k < 10 ? "t.0" : "t.") + std::to_string(k);
        EXPECT_TRUE(file_exists(dir.file(name))) << name;
        joined += read_file(dir.file(name));
    }
    EXPECT_FALSE(file_exists(dir.file("t." + std::to_string(cuts.size()))));
    return joined;
}

// The sectors whose value reaches `threshold`, from the program's own verbose table.
std::vector<bool> sound_sectors(const scratch_dir& dir, unsigned threshold)
{
    // The threshold must be above 0: at 0 the verbose table has no "Silence = " lines and the
    // result would be empty. Otherwise entry i belongs to sector i, which expected_cuts relies on
    // when it indexes the result by sector number.
    const cli_result r = run_cli({"--quiet", "--silenceinfo", "--verbose", "--silencethresh",
                                  std::to_string(threshold), "in.wav"},
                                 {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0);
    std::vector<bool> sound;
    std::istringstream in(r.out);
    std::string line;
    // rfind from position 0 matches at the start of the line only, so the heading and the interval
    // rows are passed over. The number follows the 10 characters of the text, and a value equal to
    // the threshold is sound.
    while (std::getline(in, line))
        if (line.rfind("Silence = ", 0) == 0)
            sound.push_back(std::stoul(line.substr(10)) >= threshold);
    return sound;
}

// Where each mode cuts, worked out from --silencecuts and the sound sectors:
// append at the next interval's start, prepend at the end of the one
// before, middle halfway between the last and the first sound sector.
std::vector<std::uint64_t> expected_cuts(const scratch_dir& dir, unsigned threshold, const std::string& mode,
                                         std::uint64_t sectors)
{
    // Both runs get the same threshold, so each interval holds a sound sector and the searches
    // below end inside it. --mintrack and --minsound play no part here: the result fits a
    // --silencetracks run only with --mintrack 0 and an input without sounds short enough to be
    // dropped.
    const cli_result r = run_cli({"--quiet", "--silencecuts", "--silencethresh", std::to_string(threshold),
                                  "in.wav"},
                                 {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> intervals;
    std::istringstream in(r.out);
    std::string a, b;
    while (in >> a >> b)
        intervals.emplace_back(std::stoull(a), std::stoull(b));
    const std::vector<bool> sound = sound_sectors(dir, threshold);
    // The list starts with 0 and ends with the sector count, so one interval or none gives {0,
    // sectors}, a single track.
    std::vector<std::uint64_t> cuts{0};
    for (std::size_t i = 1; i < intervals.size(); ++i) {
        if (mode == "append") {
            cuts.push_back(intervals[i].first);
        } else if (mode == "prepend") {
            cuts.push_back(intervals[i - 1].second);
        } else {
            // An interval's end is exclusive and includes the delay, so the search steps back from
            // end - 1 to the last sound sector. With sound up to sector 399 and again from 440 the
            // cut is (400 + 440) / 2 = 420; an odd sum rounds down.
            std::uint64_t last = intervals[i - 1].second - 1;
            while (!sound[last])
                --last;
            std::uint64_t first = intervals[i].first;
            while (!sound[first])
                ++first;
            cuts.push_back((last + 1 + first) / 2);
        }
    }
    cuts.push_back(sectors);
    return cuts;
}

// Three checks with different sources: the gaps as built, the program's own intervals, and the
// samples. --mintrack 0 keeps short tracks from being merged, which would take cuts out of their
// gaps. The samples are compared inside EXPECT_TRUE, so that a failure does not print two whole
// recordings.
TEST(SilenceTracksCli, AFixedThresholdCutsInEveryBuiltGapInEachMode)
{
    // Above white noise at -50 dB, below the quietest song.
    constexpr unsigned threshold = 150;
    for (const album_file& a : album_files(test_albums())) {
        const scratch_dir dir;
        write_file(dir.file("in.wav"), a.wav);
        const std::string samples = album_bytes_le(a.built);
        for (const char* mode : modes) {
            SCOPED_TRACE(a.layout.name + ", " + mode);
            const tracks_run t = silence_tracks(
                dir, {"--quiet", "--silencethresh", std::to_string(threshold), "--mintrack", "0", "--gaps", mode});
            expect_one_cut_in_each(t.cuts, a.built.gaps, a.built.sectors);
            EXPECT_EQ(t.cuts, expected_cuts(dir, threshold, mode, a.built.sectors));
            EXPECT_TRUE(cut_and_join(dir, t.cuts) == samples) << "the tracks hold every sample";
        }
    }
}

// --quiet is left out because the chosen threshold is read from the messages. expected_cuts then
// gets that number as a fixed threshold, so the automatic choice has to cut exactly where the same
// number given by hand would.
TEST(SilenceTracksCli, TheThresholdFoundFromTheInputCutsOnceInEveryBuiltGap)
{
    for (const album_file& a : album_files(test_albums())) {
        const scratch_dir dir;
        write_file(dir.file("in.wav"), a.wav);
        for (const char* mode : modes) {
            SCOPED_TRACE(a.layout.name + ", " + mode);
            const tracks_run t = silence_tracks(dir, {"--silencethresh", "auto", "--mintrack", "0", "--gaps", mode});
            expect_one_cut_in_each(t.cuts, a.built.gaps, a.built.sectors);
            const std::string messages = run_messages(t.result.err);
            const unsigned chosen = announced_threshold(messages);
            // Stops the test at 0, since sound_sectors would return nothing then and the middle
            // mode of expected_cuts would index an empty vector.
            ASSERT_GT(chosen, 0u) << messages;
            EXPECT_EQ(t.cuts, expected_cuts(dir, chosen, mode, a.built.sectors)) << "at threshold " << chosen;
            if (std::string(mode) == "middle") {
                EXPECT_TRUE(cut_and_join(dir, t.cuts) == album_bytes_le(a.built));
            }
        }
    }
}

TEST(SilenceTracksCli, AnExactTrackCountTakesTheLongestGaps)
{
    for (const album_file& a : album_files(pause_albums())) {
        const scratch_dir dir;
        write_file(dir.file("in.wav"), a.wav);
        for (const char* mode : modes) {
            SCOPED_TRACE(a.layout.name + ", " + mode);
            // Shared by a run without --tracks and one with it. The first must print one number
            // for each gap and pause, plus 0 and the end, hence the + 2. The second keeps one cut
            // fewer than there are tracks, so the gaps between songs must be the album's longest
            // silences.
            const std::vector<std::string> common = {"--quiet", "--silencethresh", "auto", "--mintrack", "0",
                                                     "--gaps", mode};
            // Without a count the pauses inside the songs cut them too.
            EXPECT_EQ(silence_tracks(dir, common).cuts.size(), a.built.gaps.size() + a.built.pauses.size() + 2);
            const tracks_run t =
                silence_tracks(dir, common + std::vector<std::string>{"--tracks",
                                                                      std::to_string(a.layout.tracks.size())});
            expect_one_cut_in_each(t.cuts, a.built.gaps, a.built.sectors);
            EXPECT_TRUE(cut_and_join(dir, t.cuts) == album_bytes_le(a.built));
        }
    }
    // A threshold under the gaps' noise is raised until the count is met.
    for (const album_file& a : album_files(test_albums())) {
        SCOPED_TRACE(a.layout.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), a.wav);
        const tracks_run t = silence_tracks(
            dir, {"--silencethresh", "1", "--mintrack", "0", "--tracks", std::to_string(a.layout.tracks.size())});
        expect_one_cut_in_each(t.cuts, a.built.gaps, a.built.sectors);
        // A gap of digital zero has the value 0 and is silent at threshold 1 already, so an album
        // with no other kind of gap needs no raising. One gap with noise is enough for the message
        // to be due.
        bool noisy = false;
        for (const sector_span& g : a.built.gaps)
            noisy = noisy || g.sound != gap_sound::digital_zero;
        const std::string messages = run_messages(t.result.err);
        std::smatch raised;
        // messages is a named string because smatch keeps iterators into it. The search result
        // must equal noisy, so a message that is not due fails too. ASSERT is needed, as the
        // groups read below, threshold, level and track count, are filled only by a match.
        ASSERT_EQ(std::regex_search(messages, raised,
                                    std::regex(R"(\nSilence threshold: raised to (\d+) \(([^)]*)\) for (\d+) tracks\n)")),
                  noisy)
            << messages;
        if (noisy) {
            EXPECT_EQ(raised[2], expected_level(static_cast<unsigned>(std::stoul(raised[1]))));
            EXPECT_EQ(raised[3], std::to_string(a.layout.tracks.size()));
        }
    }
}

TEST(SilenceTracksCli, ShortTracksMergeAcrossTheirShorterGap)
{
    // The pointer outlives the loop because it leads into the static cache of album_files, and
    // this test asks for no other list.
    const album_file* album = nullptr;
    for (const album_file& a : album_files(test_albums()))
        if (a.layout.name == "short tracks")
            album = &a;
    ASSERT_NE(album, nullptr);
    const built_album& b = album->built;
    ASSERT_EQ(b.gaps.size(), 3u);
    const scratch_dir dir;
    write_file(dir.file("in.wav"), album->wav);
    // Tracks of 10, 1, 9 and 2 seconds: the second merges across its shorter
    // gap (the second), the last across its only one. The default is 4 s.
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        // Without --mintrack the tracks of 1 and 2 seconds are both below the default, so only the
        // first gap keeps its cut in each mode.
        const tracks_run t = silence_tracks(dir, {"--quiet", "--silencethresh", "auto", "--gaps", mode});
        expect_one_cut_in_each(t.cuts, {b.gaps[0]}, b.sectors);
        EXPECT_TRUE(cut_and_join(dir, t.cuts) == album_bytes_le(b));
    }
    // A shorter minimum keeps the last track (2 s of sound and its lead-in),
    // not the second (1 s of sound and the rest of a gap of 1 s).
    const tracks_run t = silence_tracks(dir, {"--quiet", "--silencethresh", "auto", "--mintrack", "2.2s"});
    // By default a track starts one delay, 0.4 s, before its sound. The last track has 0.4 + 2 =
    // 2.4 s and stays. The second has 0.4 s, 1 s of sound and the 0.6 s before the next track
    // starts, 2.0 s in all, and merges across b.gaps[1].
    expect_one_cut_in_each(t.cuts, {b.gaps[0], b.gaps[2]}, b.sectors);
    // Under --tracks the minimum skips a gap that would leave a short track.
    const tracks_run counted =
        silence_tracks(dir, {"--quiet", "--silencethresh", "auto", "--mintrack", "2.2s", "--tracks", "3"});
    EXPECT_EQ(counted.cuts, t.cuts);
}

// Raw little-endian sectors of the patterns of silence_fixtures ('1' sound, else zero).
std::string raw_le(const std::string& pattern)
{
    return samples_le(from_pattern(pattern));
}

// args come on top of --inraw, -i and --silencetracks, and the input goes through a pipe. --quiet
// is not among them, so that the messages can be checked; out is the exact standard output.
struct small_row {
    const char* name;
    std::string input;
    std::vector<std::string> args;
    std::string out;
    std::string message;  // a line the messages must hold, or empty
};

TEST(SilenceTracksCli, SmallInputs)
{
    // Sound, a DC offset (value 0, yet not digital zero), sound, digital zero, sound.
    std::vector<int> dc_gap;
    for (const std::string& part : {std::string(40, '1'), std::string(40, 'd'), std::string(40, '1'),
                                    std::string(40, 's'), std::string(40, '1')})
        for (const char c : part) {
            // from_pattern would turn 'd' into zeros, so it gets a sector of its own. The five
            // parts make 200 sectors. At threshold 0 the constant 700 counts as sound, and the
            // only gap, 120-159, is cut at 120 + 30 = 150. At threshold 1 the gap at 40-79 is cut
            // as well, at 40 + 30 = 70.
            const std::vector<int> sector = c == 'd' ? constant_sector(700, 700) : from_pattern(std::string(1, c));
            dc_gap.insert(dc_gap.end(), sector.begin(), sector.end());
        }
    // 840 sectors and, from the next line, 200 bytes more. The last cut number counts that piece
    // as a sector, 841, whereas the intervals of --silencecuts end at the whole ones. The gap at
    // 400-439 is shorter than two delays of 30, so the first interval ends at 430 and the next
    // starts there. With a delay of 5 they are 405 and 435, and the default cut is at 435.
    std::string partial = raw_le(std::string(400, '1') + std::string(40, 's') + std::string(400, '1'));
    partial += samples_le(std::vector<int>(100, 1000));
    // At 400 sectors a song is longer than the default minimum track of 4 s, 300 sectors, so the
    // rows without --mintrack do not merge it for its own length.
    const std::string song(400, '1');
    const std::string gap60(60, 's');
    // In the row "a short sound moves no cut" the 10 sectors are below the default --minsound of
    // 38, so the silence runs from 400 to 570 and the cut is at 570 - 30 = 540. With --minsound 0
    // the cuts would be 470 and 540, but the track of 70 sectors between them is under 4 s. It
    // merges across the gap of 60, not the one of 100, so 540 goes and 470 stays.
    const std::vector<small_row> rows = {
        {"sound throughout: one track", raw_le(std::string(500, '1')), {}, "0C 500C\n", "No gap found: one track"},
        {"silent throughout: one track", raw_le(std::string(50, 's')), {}, "0C 50C\n", "No gap found: one track"},
        {"empty input: one empty track", "", {}, "0C 0C\n", "No gap found: one track"},
        {"a partial last sector counts", partial, {}, "0C 430C 841C\n", ""},
        {"prepend: at the end of the interval before", partial, {"--gaps", "prepend"}, "0C 430C 841C\n", ""},
        {"middle of a gap of 40", partial, {"--gaps", "middle"}, "0C 420C 841C\n", ""},
        {"delay 5", partial, {"--silencedelay", "5"}, "0C 435C 841C\n", ""},
        {"touching intervals still have a gap",
         raw_le(std::string(400, '1') + std::string(40, 's') + std::string(400, '1')),
         {"--silencedelay", "25", "--gaps", "middle"}, "0C 420C 840C\n", ""},
        {"short tracks merged by default", raw_le("111111sss11111111"), {"--silencedelay", "1", "--minsound", "0"},
         "0C 17C\n", ""},
        {"--mintrack 0 keeps them", raw_le("111111sss11111111"),
         {"--silencedelay", "1", "--mintrack", "0", "--minsound", "0"}, "0C 8C 17C\n", ""},
        // Sounds of 400 sectors around a short one: 10 sectors after a silence
        // of 100, then 60 of silence. Its interval runs from 470 to 540.
        {"a short sound moves no cut", raw_le(song + std::string(100, 's') + std::string(10, '1') + gap60 + song),
         {}, "0C 540C 970C\n", ""},
        {"--minsound 0 keeps it, and its track merges across the shorter gap",
         raw_le(song + std::string(100, 's') + std::string(10, '1') + gap60 + song), {"--minsound", "0"},
         "0C 470C 970C\n", ""},
        {"a short sound at the end makes no track", raw_le(song + gap60 + std::string(10, '1') + std::string(50, 's')),
         {"--mintrack", "0"}, "0C 520C\n", "No gap found: one track"},
        {"... unless --minsound 0", raw_le(song + gap60 + std::string(10, '1') + std::string(50, 's')),
         {"--mintrack", "0", "--minsound", "0"}, "0C 430C 520C\n", ""},
        {"a short sound at the start makes none either", raw_le(std::string(10, '1') + gap60 + song),
         {"--mintrack", "0"}, "0C 470C\n", "No gap found: one track"},
        {"0.5s is 38 sectors: a sound of 38 stays", raw_le(song + gap60 + std::string(38, '1') + gap60 + song),
         {"--mintrack", "0"}, "0C 430C 528C 958C\n", ""},
        {"one sector more and it goes", raw_le(song + gap60 + std::string(38, '1') + gap60 + song),
         {"--mintrack", "0", "--minsound", "39C"}, "0C 528C 958C\n", ""},
        {"threshold 0: a DC offset is no gap, digital zero is", samples_le(dc_gap),
         {"--silencethresh", "0", "--mintrack", "0"}, "0C 150C 200C\n", ""},
        {"threshold 1: both are gaps", samples_le(dc_gap), {"--silencethresh", "1", "--mintrack", "0"},
         "0C 70C 150C 200C\n", ""},
        {"--tracks 1 is the whole input", partial, {"--tracks", "1"}, "0C 841C\n", ""},
        {"verbose adds nothing to the line", partial, {"--verbose"}, "0C 430C 841C\n", ""},
    };
    for (const small_row& r : rows) {
        SCOPED_TRACE(r.name);
        const cli_result res = run_cli(std::vector<std::string>{"--inraw", "-i", "--silencetracks"} + r.args,
                                       {.in = input_mode::pipe, .input = r.input});
        EXPECT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(res.out, r.out);
        EXPECT_EQ(own_error_lines(res.err), "");
        const std::string messages = run_messages(res.err);
        // Works both ways: the line must be there when the row has a message and absent when it
        // has none. The text searched for is fixed here, so a row expecting another message needs
        // a check of its own.
        EXPECT_EQ(messages.find("No gap found: one track\n") != std::string::npos, !r.message.empty());
    }
}

TEST(SilenceTracksCli, TooFewGapsForTheTracksAsked)
{
    // Without -i these little-endian bytes are read as big endian. The pattern survives that: 1000
    // and -1000 become -6141 and 6396, still sound, and zeros stay zeros, so there is exactly one
    // gap where three tracks need two.
    const std::string input = raw_le(std::string(400, '1') + std::string(60, 's') + std::string(400, '1'));
    for (const input_mode mode : {input_mode::pipe, input_mode::file}) {
        const cli_result r = run_cli({"--inraw", "--silencetracks", "--tracks", "3"}, {.in = mode, .input = input});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(own_error_lines(r.err),
                  "tracksaw: error: found 1 gaps, too few for 3 tracks\n");
    }
    // No output file is left, but the plot that shows why.
    const scratch_dir dir;
    write_file(dir.file("in.raw"), input);
    const cli_result r = run_cli({"--inraw", "--silencetracks", "--tracks", "3", "--silenceplot", "p.svg", "in.raw",
                                  "cuts"},
                                 {.cwd = dir.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(file_exists(dir.file("cuts.01")));
    EXPECT_NE(read_file(dir.file("p.svg")).find("too few gaps"), std::string::npos);
    // With the cut line meant for a named file, the messages are on standard output. Just two
    // openings are expected, the input and the plot, so an opening of cuts.01 would fail here too.
    EXPECT_EQ(run_messages(r.out), opening_r("in.raw") + opening_w("p.svg"));
}

TEST(SilenceTracksCli, TheReportNamesTheMode)
{
    struct report_row {
        std::vector<std::string> args;
        std::string line;
    };
    // The delay is shown in sectors and seconds, 30 / 75 = 0.40. auto appears as the word, not as
    // the number found, and the last --silencethresh given wins. The blanks at the end of some
    // lines belong to the value compared.
    const report_row rows[] = {
        {{"--silencetracks"}, "yes   (threshold 10, delay 30 C = 0.40 s)  [TRACKS]"},
        {{"--silencetracks", "--silencethresh", "auto"}, "yes   (threshold auto, delay 30 C = 0.40 s)  [TRACKS]"},
        {{"--silencecuts", "--silencethresh", "auto", "--silencedelay", "1s"},
         "yes   (threshold auto, delay 75 C = 1.00 s)  "},
        {{"--silenceinfo", "--silencethresh", "auto"}, "yes   (threshold auto, delay 30 C = 0.40 s)  [INFO]"},
        {{"--silencethresh", "auto"}, "no  "},
        {{"--silencethresh", "auto", "--silencethresh", "20", "--silencetracks"},
         "yes   (threshold 20, delay 30 C = 0.40 s)  [TRACKS]"},
    };
    for (const report_row& r : rows) {
        SCOPED_TRACE(r.line);
        const cli_result res = run_cli(r.args + std::vector<std::string>{"--inraw"}, {.in = input_mode::pipe});
        EXPECT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(report_value(res.err, "Find silences:      "), r.line);
    }
}

TEST(SilenceTracksCli, RefusedCombinations)
{
    struct refusal {
        std::vector<std::string> args;
        std::string error;
    };
    // The first two rows give one pair of options in both orders and expect the same message.
    // 99999999999999999999 does not fit in 64 bits and must be refused, not cut down to some other
    // count. -w p writes to p.01, so a plot of that name would land on the output file.
    const refusal rows[] = {
        {{"--silencetracks", "--silenceinfo"}, "can't use --silencetracks with --silenceinfo"},
        {{"--silenceinfo", "--silencetracks"}, "can't use --silencetracks with --silenceinfo"},
        {{"-w", "x", "--silencetracks", "--cut", "0", "5"}, "can't use --silencetracks with --cut"},
        {{"--tracks", "3"}, "--tracks needs --silencetracks"},
        {{"--silencecuts", "--tracks", "3"}, "--tracks needs --silencetracks"},
        {{"--silencetracks", "--tracks", "0"}, "--tracks takes a number of tracks, 1 or more, not 0"},
        {{"--silencetracks", "--tracks", "3x"}, "--tracks takes a number of tracks, 1 or more, not 3x"},
        {{"--silencetracks", "--tracks", "99999999999999999999"},
         "--tracks takes a number of tracks, 1 or more, not 99999999999999999999"},
        {{"--silenceinfo", "--mintrack", "2s"}, "--mintrack needs --silencetracks"},
        {{"--mintrack", "0"}, "--mintrack needs --silencetracks"},
        {{"--silencecuts", "--minsound", "0"}, "--minsound needs --silencetracks"},
        {{"--silencetracks", "--minsound", "-1"}, "negative sound length does not make sense"},
        {{"-w", "x", "--silencecuts", "--silencethresh", "auto", "--cut", "0", "5"},
         "can't use --silencethresh auto with --cut"},
        {{"--silencecuts", "--silenceplot", "-"}, "--silenceplot takes a file name, not -"},
        {{"--silenceplot", "p.svg"}, "--silenceplot needs --silencecuts, --silenceinfo or --silencetracks"},
        {{"-w", "x", "--silencecuts", "--silenceplot", "p.svg", "--cut", "0", "5"},
         "can't use --silenceplot with --cut"},
        {{"-w", "p", "--silencetracks", "--silenceplot", "p.01"}, "--silenceplot names the output file p.01"},
    };
    for (const refusal& r : rows) {
        SCOPED_TRACE(r.error);
        // A new directory for each row, so a plot or output file found at the end can only come
        // from that row's run.
        const scratch_dir dir;
        const cli_result res = run_cli(r.args + std::vector<std::string>{"--inraw"},
                                       {.in = input_mode::pipe, .input = raw_le("1111"), .cwd = dir.path()});
        EXPECT_EQ(res.status, 2);
        EXPECT_EQ(res.out, "");
        EXPECT_EQ(own_error_lines(res.err), "tracksaw: error: " + r.error +
                                                "\nUse -h or -u or --usage for usage, or --help for more help\n");
        EXPECT_FALSE(file_exists(dir.file("p.svg")));
        EXPECT_FALSE(file_exists(dir.file("p.01")));
    }
    // Without a silence mode a threshold is accepted and unused, "auto" as any other.
    const cli_result plain = run_cli({"--inraw", "--quiet", "--silencethresh", "auto"},
                                     {.in = input_mode::pipe, .input = raw_le("1111")});
    // With neither a silence mode nor an output file, standard output carries the audio itself.
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, raw_le("1111")) << "big-endian raw in, cdr out: the same bytes";
}

}  // namespace
