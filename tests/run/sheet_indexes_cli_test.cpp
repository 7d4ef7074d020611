// Cut by its cue sheet, an image keeps its disc: in both gap modes the
// written cue sheet, read back from the lengths of the written files, puts
// every index where the image's sheet had it; cdrdao shows the written TOC
// as it shows a TOC of the image itself (made by cuetools' cueconvert from
// the input sheet) and reads its files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/cue_fixtures.h"
#include "layout/peer_tools.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/same_bytes.h"
#include "support/sheet_positions.h"

namespace {

using cue_fixtures::lines;
using cue_fixtures::msf;
using sheet_positions::index_at;
using sheet_positions::track_at;

constexpr long sector = 2352;

struct image_row {
    const char* name;
    long sectors;                   // of the image
    long partial;                   // bytes of a last partial sector
    std::vector<std::string> body;  // the sheet after its FILE line
    std::vector<track_at> indexes;  // where the written sheet must put them
    // The same disc said as cueconvert takes it, where it differs: it would
    // drop audio before track 1's INDEX 01 that has no INDEX 00.
    std::vector<std::string> for_cueconvert;
    // Where cdrdao must show INDEX 2 on, per track, on the disc: cueconvert
    // counts those from the start of the pregap, where cdrdao counts from
    // INDEX 01, so they are worked out here.
    std::vector<std::vector<long>> later;
};

const std::vector<image_row>& image_rows()
{
    static const std::vector<image_row> rows = {
        {"a hidden track of 8 s, pregaps, an INDEX 02 and a PREGAP",
         msf(0, 27, 0),
         1176,
         {"TRACK 01 AUDIO", "INDEX 00 00:00:00", "INDEX 01 00:08:00", "TRACK 02 AUDIO", "INDEX 00 00:12:00",
          "INDEX 01 00:13:50", "INDEX 02 00:15:00", "TRACK 03 AUDIO", "PREGAP 00:02:00", "INDEX 01 00:18:00",
          "TRACK 04 AUDIO", "INDEX 00 00:22:10", "INDEX 01 00:23:00"},
         {{1, {{0, 0}, {1, msf(0, 8, 0)}}},
          {2, {{0, msf(0, 12, 0)}, {1, msf(0, 13, 50)}, {2, msf(0, 15, 0)}}},
          {3, {{1, msf(0, 18, 0)}}},
          {4, {{0, msf(0, 22, 10)}, {1, msf(0, 23, 0)}}}},
         {},
         {{}, {msf(0, 15, 0)}, {}, {}}},
        {"a pregap of 2 s before track 1",
         msf(0, 13, 0),
         0,
         {"TRACK 01 AUDIO", "INDEX 01 00:02:00", "TRACK 02 AUDIO", "INDEX 00 00:06:00", "INDEX 01 00:07:00"},
         {{1, {{0, 0}, {1, msf(0, 2, 0)}}}, {2, {{0, msf(0, 6, 0)}, {1, msf(0, 7, 0)}}}},
         {"TRACK 01 AUDIO", "INDEX 00 00:00:00", "INDEX 01 00:02:00", "TRACK 02 AUDIO", "INDEX 00 00:06:00",
          "INDEX 01 00:07:00"},
         {{}, {}}},
    };
    return rows;
}

std::string sheet(const std::vector<std::string>& body)
{
    return lines(std::vector<std::string>{"FILE \"image.wav\" WAVE"}) + lines(body);
}

// A wav file's data in whole sectors, a partial last one counted.
long wav_sectors(const std::string& path)
{
    const long data = static_cast<long>(read_file(path).size()) - 44;
    return (data + sector - 1) / sector;
}

// cdrdao finds the files of a TOC from the working folder.
std::vector<peer::shown_track> shown(const scratch_dir& dir, const std::string& folder, const std::string& toc)
{
    std::string out;
    std::string err;
    EXPECT_EQ(peer::tool(dir, "cd '" + folder + "' && cdrdao show-toc " + toc, &out, &err), 0) << err;
    return peer::show_toc(out);
}

TEST(SheetIndexesCli, WrittenSheetsPutEveryIndexWhereTheImageHadIt)
{
    const bool cdrdao = have_program("cdrdao") && have_program("cueconvert");
    for (const image_row& row : image_rows()) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const std::string le = sectors_le(static_cast<std::size_t>(row.sectors)) +
                               sectors_le(1).substr(0, static_cast<std::size_t>(row.partial));
        write_file(dir.file("image.wav"), wav_file(le));
        write_file(dir.file("x.cue"), sheet(row.body));
        std::vector<peer::shown_track> image;
        if (cdrdao) {
            // cueconvert writes ZERO for a PREGAP, which cdrdao takes in data tracks only.
            write_file(dir.file("y.cue"), sheet(row.for_cueconvert.empty() ? row.body : row.for_cueconvert));
            ASSERT_EQ(peer::tool(dir, "cueconvert y.cue image.toc && sed -i 's/^ZERO/SILENCE/' image.toc", nullptr),
                      0);
            image = shown(dir, ".", "image.toc");
            ASSERT_EQ(image.size(), row.later.size());
            for (std::size_t t = 0; t < image.size(); ++t)
                image[t].indexes = row.later[t];
        }
        for (const char* mode : {"append", "prepend"}) {
            SCOPED_TRACE(mode);
            const std::string sub = mode;
            ASSERT_EQ(run_shell("mkdir '" + dir.file(sub) + "'"), 0);
            const cli_result r = run_cli({"--cuesheet", "../x.cue", "--gaps", mode, "--towav", "--name", "t%n.wav",
                                          "--writecue", "out.cue", "--writetoc", "out.toc"},
                                         {.cwd = dir.file(sub)});
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string cue = read_file(dir.file(sub + "/out.cue"));
            const sheet_positions::read_result back = sheet_positions::read(
                cue, [&](const std::string& name) { return wav_sectors(dir.file(sub + "/" + name)); });
            ASSERT_EQ(back.error, "");
            EXPECT_EQ(back.tracks, row.indexes) << cue;

            // The files hold the image, in order, and nothing else.
            std::string files;
            for (const std::string& name : folder_files(dir.file(sub)))
                if (name.compare(0, 1, "t") == 0)
                    files += read_file(dir.file(sub + "/" + name)).substr(44);
            EXPECT_TRUE(same_bytes(files, le));

            if (!cdrdao)
                continue;
            std::string out;
            std::string err;
            ASSERT_EQ(peer::tool(dir, "cd " + sub + " && cdrdao read-test out.toc", &out, &err), 0) << err;
            const std::vector<peer::shown_track> written = shown(dir, sub, "out.toc");
            EXPECT_EQ(written, image) << read_file(dir.file(sub + "/out.toc"));
        }
    }
    if (!have_program("cdrdao") || !have_program("cueconvert"))
        GTEST_SKIP() << "cdrdao or cueconvert is not installed: the TOC files were not read back";
}

// Silence added around each file goes with the track whose file it is: an
// index at the file's first sector of the image stays at its start, the rest
// move by the silence before them.
TEST(SheetIndexesCli, AddedSilenceMovesTheIndexesInsideAFile)
{
    const scratch_dir dir;
    write_file(dir.file("image.wav"), wav_file(sectors_le(static_cast<std::size_t>(msf(0, 13, 0)))));
    write_file(dir.file("x.cue"), sheet(image_rows()[1].body));
    const cli_result r = run_cli({"--cuesheet", "x.cue", "--towav", "--name", "t%n.wav", "--startsilence", "1s",
                                  "--endsilence", "75C", "--writecue", "out.cue"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("out.cue")),
              lines({"FILE \"t01.wav\" WAVE", "  TRACK 01 AUDIO", "    INDEX 00 00:00:00", "    INDEX 01 00:03:00",
                     "  TRACK 02 AUDIO", "    INDEX 00 00:07:00", "FILE \"t02.wav\" WAVE", "    INDEX 01 00:00:00"}));
    EXPECT_EQ(wav_sectors(dir.file("t01.wav")), msf(0, 9, 0));
}

}  // namespace
