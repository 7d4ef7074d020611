// The cue sheet reader and the writers against independent tools: cuetools'
// cuebreakpoints and cueprint read the same sheets and the written ones, and
// cdrdao parses the written TOC files, reads every file they name and shows
// the audio it would burn.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cue_fixtures.h"
#include "peer_tools.h"
#include "layout/cue_sheet.h"
#include "layout/cue_writer.h"
#include "layout/red_book.h"
#include "layout/toc_writer.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

using cue_fixtures::msf;
using peer::breakpoints;
using peer::show_toc;
using peer::shown_track;
using peer::tool;

// 44100 frames a second over 75 sectors a second. Both the samples written and the lines kept from
// cdrdao's output depend on this number.
constexpr long frames_per_sector = 588;

/// The first frame of every sector as cdrdao show-data prints it: left, right.
struct frame {
    int left;
    int right;
};

std::vector<frame> first_frames(const scratch_dir& dir, const std::string& toc)
{
    std::string out;
    EXPECT_EQ(tool(dir, "cdrdao show-data '" + toc + "' | awk 'NR % " + std::to_string(frames_per_sector) +
                            " == 1'",
                   &out),
              0);
    std::vector<frame> frames;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        long index = 0;
        frame f{};
        // A line of another shape is passed over here; the callers compare the number of frames
        // with the length they expect, which catches a loss.
        if (std::sscanf(line.c_str(), "%ld: %d %d", &index, &f.left, &f.right) == 3) {
            // The printed index has to match the place in the vector, so that entry s really is
            // the start of sector s.
            EXPECT_EQ(index, static_cast<long>(frames.size()) * frames_per_sector) << line;
            frames.push_back(f);
        }
    }
    return frames;
}

/// Samples whose every frame in sector s is {left(s), right(s)}: a sector's
/// place shows in its samples, and a wrong byte order shows as other values.
std::vector<int> sector_samples(long first_sector, long sectors, int tag)
{
    std::vector<int> samples;
    for (long s = first_sector; s < first_sector + sectors; ++s)
        for (long f = 0; f < frames_per_sector; ++f) {
            // Sector 5 with tag 2 holds 2 * 4096 + 5 + 1 = 8198 on the left and -8198 on the
            // right. The 1 added keeps sector 0 of a file from looking like silence even at tag 0.
            // Values repeat after 4096 sectors, more than these tests write to one file, and the
            // tags 1 to 4 in use stay within 16 bits.
            samples.push_back(tag * 4096 + static_cast<int>(s % 4096) + 1);
            samples.push_back(-(tag * 4096 + static_cast<int>(s % 4096) + 1));
        }
    return samples;
}

frame sector_frame(long sector, int tag)
{
    // Has to stay the same formula as in sector_samples, since one writes the audio and the other
    // says what should be read back.
    const int v = tag * 4096 + static_cast<int>(sector % 4096) + 1;
    return {v, -v};
}

std::string file_bytes(const std::vector<int>& samples, cue_file_type type)
{
    // The same samples go out in three forms: with a WAV header, bare little-endian, or bare
    // big-endian. If a reader took the wrong byte order, 8198 (0x2006) would come back as 1568
    // (0x0620).
    switch (type) {
    case cue_file_type::wave:
        return wav_file(samples_le(samples));
    case cue_file_type::binary:
        return samples_le(samples);
    case cue_file_type::motorola:
        return samples_be(samples);
    case cue_file_type::flac:
        // Made by the flac command in the FLAC tests; not one of these.
        break;
    }
    return {};
}

bool have(const char* program)
{
    return have_program(program);
}

TEST(CuePeer, CutPointsAgreeWithCuebreakpoints)
{
    if (!have("cuebreakpoints"))
        GTEST_SKIP() << "cuebreakpoints (cuetools) is not installed";
    scratch_dir dir;
    for (const cue_fixtures::sheet_row& row : cue_fixtures::good_sheets()) {
        // The fixture marks the sheets that cuebreakpoints can be asked about; the others are
        // passed over, not failed.
        if (!row.peer_reads)
            continue;
        SCOPED_TRACE(row.name);
        write_file(dir.file("s.cue"), row.text);
        const cue_parse_result r = parse_cue_sheet(row.text);
        ASSERT_TRUE(r.ok) << r.error.text;
        // The two modes differ in where a gap goes. Appended, it stays at the end of the track
        // before and the cut is at INDEX 01; prepended, it leads its own track and the cut is at
        // INDEX 00.
        for (const auto& [mode, option] : {std::pair{gap_mode::append, "--append-gaps"},
                                           std::pair{gap_mode::prepend, "--prepend-gaps"}}) {
            SCOPED_TRACE(option);
            std::string out;
            std::string err;
            ASSERT_EQ(tool(dir, std::string("cuebreakpoints ") + option + " s.cue", &out, &err), 0) << err;
            // From the sheet's second track on. Before them, cuebreakpoints may
            // print the first track's start when it is not 0: our cut between
            // track 0 and the first track.
            std::vector<long> ours;
            long first_start = 0;
            // The plan is split by track number: cuts after the first track are compared one by
            // one, the first track's own start is kept aside, and track 0 is left out.
            for (const cue_cut& c : cue_cut_plan(r.sheet, mode)) {
                if (c.track > r.sheet.tracks[0].number)
                    ours.push_back(c.start);
                else if (c.track != 0)
                    first_start = c.start;
            }
            std::vector<long> theirs = breakpoints(out);
            // One extra break point is accepted, and it must be the first track's start; with any
            // other difference in count the comparison below fails.
            if (theirs.size() == ours.size() + 1) {
                // Less than 4 s before the first track's INDEX 01 is its
                // pregap here, where cuebreakpoints makes it a track.
                const long lead = index_time(r.sheet.tracks[0], 1);
                // When the plan cuts before the first track, the extra point must be that cut.
                // When it does not, first_start is still 0 and the point must be the track's INDEX
                // 01, which has to lie under 4 s, or 300 sectors.
                EXPECT_EQ(theirs.front(), first_start != 0 ? first_start : lead);
                EXPECT_TRUE(first_start != 0 || lead < msf(0, 4, 0));
                theirs.erase(theirs.begin());
            }
            EXPECT_EQ(theirs, ours);
        }
    }
}

// Three tracks of an image: a gap before the second, none before the third.
const std::vector<image_track> image_tracks = {
    {1, 0, 0}, {2, msf(0, 5, 0), msf(0, 7, 30)}, {3, msf(0, 12, 0), msf(0, 12, 0)}};
// 17 * 75 + 10 = 1285 sectors. Track 2 has its INDEX 00 at 375 and its INDEX 01 at 555, a gap of
// 180, and track 3 starts at 900 without one, leaving it 385 sectors.
const long image_sectors = msf(0, 17, 10);

// Writes the same image layout as a cue sheet and as a TOC and asks for the break points of both.
// No audio file is written, as the cuts come from the text of the sheets.
TEST(ImagePeer, WrittenCueSheetAndTocGiveCuebreakpointsTheSameCuts)
{
    if (!have("cuebreakpoints"))
        GTEST_SKIP() << "cuebreakpoints (cuetools) is not installed";
    scratch_dir dir;
    const layout_text cue = write_image_cue("image.wav", cue_file_type::wave, image_tracks);
    const layout_text toc = write_image_toc("image.wav", cue_file_type::wave, image_tracks, image_sectors);
    // Joining the two error strings checks both writers at once and prints whichever one
    // complained.
    ASSERT_EQ(cue.error + toc.error, "");
    write_file(dir.file("image.cue"), cue.text);
    write_file(dir.file("image.toc"), toc.text);
    // The entries are spliced into the command line, so the second carries the option that tells
    // cuebreakpoints to read a TOC as well as the file name.
    for (const char* file : {"image.cue", "-i toc image.toc"}) {
        SCOPED_TRACE(file);
        std::string append;
        std::string prepend;
        ASSERT_EQ(tool(dir, std::string("cuebreakpoints --append-gaps ") + file, &append), 0);
        ASSERT_EQ(tool(dir, std::string("cuebreakpoints --prepend-gaps ") + file, &prepend), 0);
        // Appended gaps give 555 and 900, prepended ones 375 and 900. Track 1 starts at 0 and so
        // adds no break point.
        EXPECT_EQ(breakpoints(append), (std::vector<long>{image_tracks[1].index1, image_tracks[2].index1}));
        EXPECT_EQ(breakpoints(prepend), (std::vector<long>{image_tracks[1].index0, image_tracks[2].index0}));
    }
}

TEST(ImagePeer, CdrdaoReadsTheImageTocInEveryFileType)
{
    if (!have("cdrdao"))
        GTEST_SKIP() << "cdrdao is not installed";
    // The name in the last pair is written as two literals because a hex escape runs on over every
    // hex digit that follows, and the d would be taken into it.
    for (const auto& [type, name] : {std::pair{cue_file_type::wave, "image.wav"},
                                     std::pair{cue_file_type::motorola, "image.cdr"},
                                     std::pair{cue_file_type::binary, "image.raw"},
                                     // A name that is not UTF-8 is read as its bytes.
                                     std::pair{cue_file_type::motorola, "b\xE9" "d.cdr"}}) {
        SCOPED_TRACE(name);
        scratch_dir dir;
        // The image has to exist under the name the TOC gives, since cdrdao opens it when it reads
        // the TOC.
        write_file(dir.file(name), file_bytes(sector_samples(0, image_sectors, 1), type));
        const layout_text toc = write_image_toc(name, type, image_tracks, image_sectors);
        ASSERT_EQ(toc.error, "");
        write_file(dir.file("image.toc"), toc.text);

        std::string out;
        std::string err;
        ASSERT_EQ(tool(dir, "cdrdao show-toc image.toc", &out, &err), 0) << err;
        const std::vector<shown_track> shown = show_toc(out);
        ASSERT_EQ(shown.size(), image_tracks.size()) << out;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            // cdrdao's start is the INDEX 01, and a track ends where the next one's pregap begins.
            // Track 2 therefore shows start 555, pregap 180 and end 900, and the last track ends
            // with the image at 1285.
            EXPECT_EQ(shown[i].start, image_tracks[i].index1);
            EXPECT_EQ(shown[i].pregap, image_tracks[i].index1 - image_tracks[i].index0);
            EXPECT_EQ(shown[i].end, i + 1 < shown.size() ? image_tracks[i + 1].index0 : image_sectors);
        }
        // read-test goes through the audio itself, so a block count equal to the image's length
        // shows that the whole file was reached. cdrdao reports it on standard error.
        ASSERT_EQ(tool(dir, "cdrdao read-test image.toc", &out, &err), 0) << err;
        EXPECT_NE(err.find("Read " + std::to_string(image_sectors) + " blocks"), std::string::npos) << err;

        // The disc's audio is the image's, sector for sector.
        const std::vector<frame> frames = first_frames(dir, "image.toc");
        // Asserted before the loop, which indexes frames up to image_sectors.
        ASSERT_EQ(static_cast<long>(frames.size()), image_sectors);
        for (long s = 0; s < image_sectors; ++s) {
            const frame want = sector_frame(s, 1);
            ASSERT_EQ(frames[static_cast<std::size_t>(s)].left, want.left) << "sector " << s;
            ASSERT_EQ(frames[static_cast<std::size_t>(s)].right, want.right) << "sector " << s;
        }
        // Our own count has to agree with cdrdao's: 375 for track 1, 180 + 345 for track 2 and 385
        // for track 3 make 1285.
        const red_book_report book = check_red_book(disc_tracks_of_image(image_tracks, image_sectors));
        EXPECT_EQ(book.total_sectors, image_sectors);
    }
}

// Builds a disc from separate files of three types, has cdrdao read the TOC written for it, and
// compares the result at three levels: the tags, the place of the tracks, and the audio of each
// sector.
TEST(TrackFilesPeer, CdrdaoBurnsTheTrackFilesWithGapsInOrder)
{
    if (!have("cdrdao"))
        GTEST_SKIP() << "cdrdao is not installed";
    scratch_dir dir;
    // Track 0 in big-endian samples, then a wav, a little-endian raw file with
    // a pregap and postgap of silence, and a wav in a folder below.
    struct file_entry {
        int number;
        const char* name;
        cue_file_type type;
        // Length of the file's audio; the two gaps below are silence added by the TOC and take up
        // no room in the file.
        long sectors;
        long pregap;
        long postgap;
    };
    const std::vector<file_entry> entries = {
        {0, "t00.cdr", cue_file_type::motorola, 40, 0, 0},
        {1, "t01.wav", cue_file_type::wave, 300, 0, 0},
        {2, "t02.raw", cue_file_type::binary, 310, 75, 20},
        {3, "sub/t03.wav", cue_file_type::wave, 301, 150, 0},
    };
    // The folder has to be there before the loop writes sub/t03.wav into it.
    ASSERT_EQ(run_shell("mkdir '" + dir.file("sub") + "'"), 0);
    disc_layout tracks;
    tracks.disc = {"0724384260927", "Album", "Band", ""};
    for (const file_entry& f : entries) {
        // The tag is the number plus one, so that track 0 gets tag 1. The list of wanted frames
        // further down uses tag 0 for silence.
        write_file(dir.file(f.name), file_bytes(sector_samples(0, f.sectors, f.number + 1), f.type));
        tracks.files.push_back({f.name, f.type, f.sectors});
        // Track 0 adds its file to the layout but no track of its own. As its file comes first,
        // file n belongs to track n.
        if (f.number == 0)
            continue;
        layout_track t;
        t.number = f.number;
        // An index is its number, the position of its file in the list, and the sector within that
        // file. The file was pushed just above, so it is the last one.
        t.indexes = {{1, tracks.files.size() - 1, 0}};
        t.pregap = f.pregap;
        t.postgap = f.postgap;
        // Double quotes, a backslash and a character outside ASCII go through the writer's
        // quoting; cdrdao would fail to parse the TOC if the quoting broke a string.
        t.title = "Title \"" + std::to_string(f.number) + "\" caf\xC3\xA9";
        t.performer = "Performer \\ " + std::to_string(f.number);
        tracks.tracks.push_back(t);
    }
    // Track 0 is the first track's pregap.
    tracks.tracks[0].indexes.insert(tracks.tracks[0].indexes.begin(), {0, 0, 0});
    tracks.tracks[0].isrc = "GBAYE9900001";
    tracks.tracks[0].flags = {"DCP", "PRE", "4CH"};
    // Written after the first track has been completed, as the text is made from the layout as it
    // stands at this call.
    const layout_text toc = write_track_toc(tracks);
    ASSERT_EQ(toc.error, "");
    write_file(dir.file("tracks.toc"), toc.text);

    std::string out;
    std::string err;
    ASSERT_EQ(tool(dir, "cdrdao show-toc tracks.toc", &out, &err), 0) << err << toc.text;
    EXPECT_NE(out.find("CATALOG NUMBER: 0724384260927"), std::string::npos) << out;
    EXPECT_NE(out.find("ISRC GB AYE 99 00001"), std::string::npos) << out;
    EXPECT_NE(out.find("COPY PERMITTED"), std::string::npos) << out;
    EXPECT_NE(out.find("PRE-EMPHASIS\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FOUR CHANNEL AUDIO"), std::string::npos) << out;

    // Where each track lies, worked out from the files and the gaps: the
    // disc starts with track 0's audio as the first track's pregap.
    const std::vector<shown_track> shown = show_toc(out);
    ASSERT_EQ(shown.size(), 3u) << out;
    // With the numbers filled in, track 1 runs from 40 to 340, track 2 from 415 to 745 and track 3
    // from 895 to 1196. A postgap belongs to its own track, so it moves that track's end; a pregap
    // lies before the start.
    const long t1_start = 40;
    const long t1_end = t1_start + 300;
    const long t2_start = t1_end + 75;
    const long t2_end = t2_start + 310 + 20;
    const long t3_start = t2_end + 150;
    const long t3_end = t3_start + 301;
    EXPECT_EQ(shown[0].pregap, 40);
    EXPECT_EQ(shown[0].start, t1_start);
    EXPECT_EQ(shown[0].end, t1_end);
    EXPECT_EQ(shown[1].pregap, 75);
    EXPECT_EQ(shown[1].start, t2_start);
    EXPECT_EQ(shown[1].end, t2_end);
    EXPECT_EQ(shown[2].pregap, 150);
    EXPECT_EQ(shown[2].start, t3_start);
    EXPECT_EQ(shown[2].end, t3_end);

    ASSERT_EQ(tool(dir, "cdrdao read-test tracks.toc", &out, &err), 0) << err;
    EXPECT_NE(err.find("Read " + std::to_string(t3_end) + " blocks"), std::string::npos) << err;
    const red_book_report book = check_red_book(disc_tracks_of_layout(tracks));
    EXPECT_EQ(book.total_sectors, t3_end);
    // Track 1 has exactly 300 sectors, or 4 s, and still passes; its 40 sectors of pregap are not
    // what saves it.
    EXPECT_TRUE(book.short_tracks.empty());

    // Every sector from the file it came from, in that file's byte order,
    // silence in the gaps.
    std::vector<frame> want;
    // Sectors count from 0 again in each call because each file was filled from its own sector 0.
    const auto add = [&](long sectors, int tag) {
        for (long s = 0; s < sectors; ++s)
            want.push_back(tag == 0 ? frame{0, 0} : sector_frame(s, tag));
    };
    // In disc order: t00.cdr, t01.wav, the pregap, t02.raw and its postgap, then the pregap of
    // t03.wav and its audio, 1196 sectors in all.
    add(40, 1);
    add(300, 2);
    add(75, 0);
    add(310, 3);
    add(20, 0);
    add(150, 0);
    add(301, 4);
    const std::vector<frame> frames = first_frames(dir, "tracks.toc");
    ASSERT_EQ(frames.size(), want.size());
    for (std::size_t s = 0; s < want.size(); ++s) {
        ASSERT_EQ(frames[s].left, want[s].left) << "sector " << s;
        ASSERT_EQ(frames[s].right, want[s].right) << "sector " << s;
    }
}

// Writes a cue sheet over three track files and lets cueprint say what it finds in it, so that
// titles, performers and codes are checked by a reader other than our own.
TEST(TrackFilesPeer, CueprintReadsTheTrackCueSheet)
{
    if (!have("cueprint"))
        GTEST_SKIP() << "cueprint (cuetools) is not installed";
    scratch_dir dir;
    disc_layout tracks;
    tracks.disc = {"", "Album", "Band", ""};
    tracks.files = {{"t00.wav", cue_file_type::wave, 100}, {"t01.wav", cue_file_type::wave, 100},
                    {"t02.wav", cue_file_type::wave, 100}};
    tracks.tracks.resize(2);
    tracks.tracks[0].number = 1;
    // The first track begins in t00.wav with INDEX 00 and goes on in t01.wav with INDEX 01, so
    // three files make two tracks.
    tracks.tracks[0].indexes = {{0, 0, 0}, {1, 1, 0}};
    tracks.tracks[0].title = "First";
    tracks.tracks[0].performer = "Someone";
    tracks.tracks[0].isrc = "GBAYE9900001";
    tracks.tracks[1].number = 2;
    tracks.tracks[1].indexes = {{1, 2, 0}};
    tracks.tracks[1].title = "Caf\xC3\xA9";
    tracks.tracks[1].pregap = msf(0, 2, 0);
    const layout_text cue = write_track_cue(tracks);
    ASSERT_EQ(cue.error, "");
    write_file(dir.file("t.cue"), cue.text);
    std::string out;
    std::string err;
    // The doubled backslash leaves \n in the command, which cueprint itself turns into a line end.
    // The -d template is printed once for the disc, the -t template once for each track.
    ASSERT_EQ(tool(dir, "cueprint -d '%N|%T|%P\\n' -t '%n|%t|%p|%i\\n' t.cue", &out, &err), 0) << err;
    // Track 2 was given neither performer nor ISRC, and both fields come out empty: the disc's
    // performer is not handed down to it.
    EXPECT_EQ(out, "2|Album|Band\n1|First|Someone|GBAYE9900001\n2|Caf\xC3\xA9||\n") << cue.text;
}

}  // namespace
