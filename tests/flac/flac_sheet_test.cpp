// A FLAC stream's CUESHEET block, as flac --cuesheet stores it, written out
// as the text of a cue sheet of the stream with the disc's tags.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "flac/flac_decoder.h"
#include "flac/flac_sheet.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/flac_files.h"
#include "support/pcm_fixtures.h"

namespace {

// Encodes audio with the flac tool and a cue sheet, then checks that flac_sheet_text turns the
// stored block and the tags back into the same sheet. metadata_of hands the decoder's metadata to
// the first test in an object that outlives the descriptor. The second test builds its block by
// hand instead, so that it can hold characters that would break the lines of a sheet.
flac_metadata metadata_of(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    flac_decoder d;
    EXPECT_TRUE(d.open(fd)) << flac_error_text(d.error());
    flac_metadata m = d.metadata();
    ::close(fd);
    return m;
}

const char* const sheet =
    "CATALOG 1234567890123\n"
    "FILE \"x.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    ISRC ABCDE1234567\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    FLAGS PRE\n"
    "    INDEX 00 00:01:00\n"
    "    INDEX 01 00:02:00\n"
    "    INDEX 02 00:02:37\n";

TEST(FlacSheet, IsTheSheetTheBlockWasMadeFrom)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    write_file(dir.file("x.cue"), sheet);
    const struct {
        const char* name;
        std::string wav;
        std::string tags;
        std::string head;
    } cases[] = {
        {"CD audio without tags", wav_file(std::string(3 * 176400, '\0')), "", ""},
        {"tags of the disc, quotes and a line break in them", wav_file(std::string(3 * 176400, '\0')),
         "-T 'ALBUM=An \"Album\"' -T ARTIST=Somebody -T 'ALBUMARTIST=Some Band' -T DATE=1999 "
         "-T \"GENRE=$(printf 'Rock\\nTRACK 09 AUDIO')\"",
         "REM DATE \"1999\"\nREM GENRE \"Rock TRACK 09 AUDIO\"\nPERFORMER \"Some Band\"\nTITLE \"An 'Album'\"\n"},
        {"the artist where no album artist", wav_file(std::string(3 * 176400, '\0')), "-T ARTIST=Somebody",
         "PERFORMER \"Somebody\"\n"},
        // Offsets in samples at 96 kHz, the times the same.
        {"24 bits at 96000 Hz", fixture_wav([] {
             pcm_fixture f;
             f.bits = 24;
             f.rate = 96000;
             // Three seconds, so that the last index, at 2 s and 37 frames, lies inside the
             // stream. At 75 frames a second a frame is 1280 samples here and 588 at 44100 Hz, yet
             // the text must come out the same.
             f.frames = 3 * 96000;
             return f;
         }()),
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flac_encoded(dir, "x", c.wav, "--cuesheet='" + dir.file("x.cue") + "' " + c.tags + " 2>/dev/null");
        const flac_metadata m = metadata_of(dir.file("x.flac"));
        ASSERT_TRUE(m.cue_sheet.has_value());
        std::string expected = c.head + sheet;
        expected.replace(expected.find("x.wav"), 5, "album \"one\".flac");
        // The name stands between double quotes in the FILE line, so its own must come out as
        // single quotes.
        expected.replace(expected.find("album \"one\""), 11, "album 'one'");
        EXPECT_EQ(flac_sheet_text(*m.cue_sheet, m.info.sample_rate, "album \"one\".flac", m.comments), expected);
    }
}

TEST(FlacSheet, KeepsTheLinesOfTheSheetWhateverTheBlockHolds)
{
    flac_cue_sheet s;
    s.catalog = "12345\n67890";
    flac_cue_track data;
    data.number = 1;
    data.audio = false;
    data.isrc = "AB CD\"1";
    data.indices = {{0, 1}};
    // Ends the block at one second and must not show up as a track in the text.
    flac_cue_track lead_out;
    lead_out.number = flac_lead_out_track;
    lead_out.offset = 44100;
    s.tracks = {data, lead_out};
    // Inside quotes a control character becomes a space. In the unquoted catalog and ISRC a line
    // break, space or quote becomes '?', which keeps the value one word.
    EXPECT_EQ(flac_sheet_text(s, 44100, "a\nb", {"ALBUM=\x01x\x7F"}),
              "TITLE \" x \"\nCATALOG 12345?67890\nFILE \"a b\" WAVE\n  TRACK 01 MODE1/2352\n    ISRC AB?CD?1\n"
              "    INDEX 01 00:00:00\n");
}

}  // namespace
