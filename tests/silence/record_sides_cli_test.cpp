/*
 * Checks that the tool cuts synthetic record sides, whose gaps hold surface noise instead of
 * digital silence, into one track per song. The sides are built once and shared; a test writes a
 * side into a scratch folder, runs the tool there and compares the sector numbers it prints with
 * the song positions, which the builder gives in frames. The first test checks the sides
 * themselves, because the others rest on their gaps, floor and music levels. The rest vary the
 * threshold, the track count, the input format and the kind of output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/cut_line.h"
#include "support/record_sides.h"
#include "support/run_messages.h"
#include "support/xml_reader.h"

namespace {

// Cuts count sectors and song positions count frames, so a cut is multiplied by this before the
// two are compared: cut 100 is frame 58800.
constexpr std::uint64_t frames_per_sector = 588;
// In frames at 44100 Hz, which is 37.5 sectors.
constexpr std::uint64_t half_second = 22050;

// Keeps the layout next to what was built from it: tests compare the result with the layout's gaps
// and floor, and name their traces after it.
struct side_file {
    side_layout layout;
    built_side built;
};

// The first call builds every side and later calls return the same vector, so the synthesis is
// paid for once per process.
const std::vector<side_file>& sides()
{
    static const std::vector<side_file> all = [] {
        std::vector<side_file> files;
        for (const side_layout& l : test_sides())
            files.push_back({l, build_side(l)});
        return files;
    }();
    return all;
}

// A scratch folder holding the side as in.wav.
struct side_dir {
    scratch_dir dir;
    explicit side_dir(const built_side& side) { write_file(dir.file("in.wav"), wav_file(side_bytes_le(side))); }
};

// Runs the tool inside dir, with args after the input name, and returns the printed cut numbers. A
// failed run is recorded with the tool's messages and gives an empty list, so that no partial
// output is read as cuts.
std::vector<std::uint64_t> tracks_of(const scratch_dir& dir, const std::vector<std::string>& args,
                                     const std::string& input = "in.wav")
{
    const cli_result r = run_cli(std::vector<std::string>{"--quiet", "--silencetracks", "-r", input} + args,
                                 {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? cut_numbers(r.out) : std::vector<std::uint64_t>{};
}

// One track per song: the cut before each song inside the gap before it, and
// in append mode within half a second before the song's first sound.
void expect_one_track_per_song(const std::vector<std::uint64_t>& cuts, const built_side& side, const char* mode)
{
    // N songs give N + 1 numbers, as the list closes with the end of the last track. The assertion
    // leaves this helper on a mismatch, which keeps cuts[k] below in range, but the calling test
    // goes on.
    ASSERT_EQ(cuts.size(), side.songs.size() + 1) << "one track per song";
    EXPECT_EQ(cuts.front(), 0u);
    EXPECT_EQ(cuts.back(), side.sectors);
    // Starts at 1 because the first track begins at sector 0, with the lead-in, and has no gap
    // before it.
    for (std::size_t k = 1; k < side.songs.size(); ++k) {
        SCOPED_TRACE("cut before song " + std::to_string(k + 1));
        const std::uint64_t at = cuts[k] * frames_per_sector;
        const std::uint64_t song = side.songs[k].first;
        EXPECT_LE(at, song) << "not inside the song";
        EXPECT_GE(at, side.songs[k - 1].second) << "not inside the song before";
        if (std::string(mode) == "append") {
            // The half second is added to the cut, not taken from the song: both are unsigned, and
            // a subtraction could wrap below zero.
            EXPECT_GE(at + half_second, song) << "half a second before the song at most";
        }
    }
}

const char* const modes[] = {"append", "prepend", "middle"};

// The other tests take these properties for granted, so a change to the builder that breaks one
// shows here first.
TEST(RecordSides, BuiltAsDescribed)
{
    for (const side_file& s : sides()) {
        SCOPED_TRACE(s.layout.name);
        const built_side& b = s.built;
        const side_layout& l = s.layout;
        // Two channels are interleaved, hence two samples a frame.
        EXPECT_EQ(b.samples.size(), 2 * b.frames);
        // Rounded up, so a partial last sector counts: 589 frames make (589 + 587) / 588 = 2
        // sectors.
        EXPECT_EQ(b.sectors, (b.frames + 587) / 588);
        EXPECT_GE(l.floor_db, -66);
        EXPECT_LE(l.floor_db, -56);
        ASSERT_EQ(b.songs.size(), l.songs.size());
        // A gap lies between two songs, so there is one fewer. Both size checks must stop the
        // test, since the loop below indexes by them.
        ASSERT_EQ(l.gap_seconds.size(), l.songs.size() - 1);
        for (std::size_t k = 0; k + 1 < b.songs.size(); ++k) {
            SCOPED_TRACE("gap " + std::to_string(k + 1));
            const double gap = static_cast<double>(b.songs[k + 1].first - b.songs[k].second) / 44100;
            EXPECT_NEAR(gap, l.gap_seconds[k], 0.001);
            EXPECT_GE(gap, 1.5);
            EXPECT_LE(gap, 4);
        }
        // The lead-in holds the surface alone: never silent, and far under the songs.
        const double lead_in = rms_db(b.samples, 0, b.songs.front().first);
        EXPECT_GT(lead_in, l.floor_db - 1);
        EXPECT_LT(lead_in, -35);
        EXPECT_GE(b.thumps.size(), 1u);
        for (const auto& [first, end] : b.thumps) {
            // 40 to 150 ms are 1764 to 6615 frames; one frame either way allows for rounding.
            EXPECT_GE(end - first, 0.04 * 44100 - 1);
            EXPECT_LE(end - first, 0.15 * 44100 + 1);
        }
        EXPECT_GT(b.thumps.back().first, b.songs.back().second) << "in the run-out groove";
        EXPECT_LT(b.quietest_music_db, -25);
        EXPECT_GT(b.quietest_music_db, l.floor_db + 10) << "the quietest music stands 10 dB above the floor";
    }
    // sides() hands out a stored result, so only a fresh build can show that the noise is
    // reproducible.
    EXPECT_EQ(build_side(test_sides()[1]).samples, sides()[1].built.samples) << "the same samples on every build";
}

// The gap mode moves a cut within its gap but must not change how many there are.
TEST(RecordSidesCli, TheFoundThresholdCutsOneTrackPerSong)
{
    for (const side_file& s : sides()) {
        const side_dir d(s.built);
        for (const char* mode : modes) {
            SCOPED_TRACE(s.layout.name + ", " + mode);
            expect_one_track_per_song(tracks_of(d.dir, {"--silencethresh", "auto", "--gaps", mode}), s.built, mode);
        }
    }
}

// A level in dB halfway between the surface's and the quietest music's.
std::string midway_level(const built_side& side)
{
    char level[32];
    // A surface at -60 dB and music at -30 dB give "-45.0dB".
    std::snprintf(level, sizeof level, "%.1fdB", (side.surface_db + side.quietest_music_db) / 2);
    return level;
}

// The cuts must not hinge on the one value that auto finds: a fixed level well clear of both the
// noise and the music has to separate the songs too.
TEST(RecordSidesCli, ALevelMidwayBetweenSurfaceAndMusicCutsTheSame)
{
    for (const side_file& s : sides()) {
        const side_dir d(s.built);
        const std::string level = midway_level(s.built);
        for (const char* mode : modes) {
            SCOPED_TRACE(s.layout.name + ", " + mode + ", " + level);
            expect_one_track_per_song(tracks_of(d.dir, {"--silencethresh", level, "--gaps", mode}), s.built, mode);
        }
    }
}

// Asking for as many tracks as there are songs must return the very list found without a count,
// not merely one of the same length.
TEST(RecordSidesCli, AnExactCountCutsTheSame)
{
    for (const side_file& s : sides()) {
        const side_dir d(s.built);
        const std::string count = std::to_string(s.layout.songs.size());
        for (const std::string& threshold : {std::string("auto"), midway_level(s.built)})
            for (const char* mode : modes) {
                SCOPED_TRACE(s.layout.name + ", " + mode + ", " + threshold);
                const std::vector<std::string> args = {"--silencethresh", threshold, "--gaps", mode};
                const std::vector<std::uint64_t> found = tracks_of(d.dir, args);
                expect_one_track_per_song(found, s.built, mode);
                EXPECT_EQ(tracks_of(d.dir, args + std::vector<std::string>{"--tracks", count}), found);
            }
    }
}

TEST(RecordSidesCli, TheSideAt96kHzIn24BitRf64GivesTheSameTracks)
{
    if (!have_program("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    for (const side_file& s : sides()) {
        SCOPED_TRACE(s.layout.name);
        const side_dir d(s.built);
        // The rf64 option forces that header even though the file is small enough for a plain wav;
        // the check after it makes sure the input really has one.
        ASSERT_EQ(run_shell("cd '" + d.dir.path() +
                            "' && ffmpeg -v error -i in.wav -ar 96000 -c:a pcm_s24le -rf64 always -f wav hi.wav"),
                  0);
        ASSERT_EQ(read_file(d.dir.file("hi.wav")).substr(0, 4), "RF64");
        // Only the number of cuts is compared here, not their positions.
        const std::vector<std::uint64_t> cuts = tracks_of(d.dir, {"--silencethresh", "auto"}, "hi.wav");
        EXPECT_EQ(cuts.size(), s.built.songs.size() + 1) << "one track per song";
    }
}

TEST(RecordSidesCli, TheCueSheetOfASideIndexesEachSong)
{
    for (const side_file& s : sides()) {
        SCOPED_TRACE(s.layout.name);
        const side_dir d(s.built);
        const cli_result r = run_cli({"--quiet", "--silencetracks", "--silencethresh", "auto", "--writecue",
                                      "side.cue", "in.wav"},
                                     {.cwd = d.dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Per track: INDEX 00 where its gap starts (for the first, the lead-in
        // at the start), INDEX 01 where its sound does.
        std::vector<std::vector<std::uint64_t>> indexes;
        std::istringstream sheet(read_file(d.dir.file("side.cue")));
        std::string line;
        while (std::getline(sheet, line)) {
            // An INDEX line belongs to the latest TRACK line, and one before any track is ignored.
            // Times are minutes, seconds and frames of 1/75 s, the length of a sector, so 01:02:03
            // is (60 + 2) * 75 + 3 = sector 4653.
            unsigned n = 0, m = 0, sec = 0, f = 0;
            if (line.find("TRACK") != std::string::npos)
                indexes.emplace_back();
            else if (std::sscanf(line.c_str(), " INDEX %u %u:%u:%u", &n, &m, &sec, &f) == 4 && !indexes.empty())
                indexes.back().push_back((m * 60 + sec) * 75 + f);
        }
        ASSERT_EQ(indexes.size(), s.built.songs.size());
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            SCOPED_TRACE("track " + std::to_string(k + 1));
            // The first track needs both indexes too, its INDEX 00 being sector 0.
            ASSERT_EQ(indexes[k].size(), 2u);
            const std::uint64_t song = s.built.songs[k].first;
            const std::uint64_t sound = indexes[k].back() * frames_per_sector;
            EXPECT_LE(sound, song);
            EXPECT_GE(sound + half_second, song) << "INDEX 01 just before the song";
            if (k == 0) {
                EXPECT_EQ(indexes[k][0], 0u);
            } else {
                EXPECT_GE(indexes[k][0] * frames_per_sector, s.built.songs[k - 1].second) << "INDEX 00 in the gap";
            }
        }
    }
}

TEST(RecordSidesCli, ThePlotShowsTheFloorTheThresholdAndTheTracks)
{
    const side_file& s = sides().front();
    const side_dir d(s.built);
    // Runs without --quiet, because the threshold is read back from the messages.
    const cli_result r = run_cli({"--silencetracks", "--silencethresh", "auto", "--silenceplot", "side.svg", "in.wav"},
                                 {.cwd = d.dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::uint64_t> cuts = cut_numbers(r.out);
    const unsigned threshold = announced_threshold(run_messages(r.err));
    ASSERT_GT(threshold, 0u) << r.err;
    const xml_document doc = parse_xml(read_file(d.dir.file("side.svg")));
    ASSERT_TRUE(doc.ok) << doc.error;
    const auto floor_labels = with_class(doc.root, "text", "floor-label");
    ASSERT_EQ(floor_labels.size(), 1u);
    // "noise floor N (L dB)": its level near the surface's (the mean
    // deviation of noise lies some 2 dB under its RMS, rumble raises it),
    // under the threshold.
    unsigned floor = 0;
    // The scan below stores at most 31 characters and a terminator, and stops before the closing
    // parenthesis.
    char level[32] = "";
    ASSERT_EQ(std::sscanf(floor_labels[0]->text.c_str(), "noise floor %u (%31[^)])", &floor, level), 2)
        << floor_labels[0]->text;
    EXPECT_EQ(level, expected_level(floor));
    // The floor is a sample value against a full scale of 32768: 33 would be about -59.9 dB.
    EXPECT_NEAR(20 * std::log10(floor / 32768.0), s.built.surface_db, 3);
    EXPECT_LT(floor, threshold);
    const auto floor_lines = with_class(doc.root, "line", "floor");
    ASSERT_EQ(floor_lines.size(), 2u) << "the legend's and the plot's";
    // The height is logarithmic: value 0 lies at y = 360 and 32768 at y = 40. Adding 1 keeps the
    // logarithm defined at 0.
    EXPECT_NEAR(number(*floor_lines[1], "y1"), 360 - 320 * std::log(1.0 + floor) / std::log(32769.0), 0.051);
    const auto threshold_labels = with_class(doc.root, "text", "threshold-label");
    ASSERT_EQ(threshold_labels.size(), 1u);
    EXPECT_EQ(threshold_labels[0]->text,
              "threshold " + std::to_string(threshold) + " (auto, " + expected_level(threshold) + ")");
    // The end of the last track gets no line, so there is one fewer than there are cut numbers.
    EXPECT_EQ(with_class(doc.root, "line", "cut").size(), s.built.songs.size()) << "a line where each track starts";
    EXPECT_EQ(cuts.size(), s.built.songs.size() + 1);
}

}  // namespace
