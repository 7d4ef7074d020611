// The tags of a track file from the sheet it was cut by and the run's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/cue_sheet.h"
#include "layout/track_tags.h"

namespace {

using tags = std::vector<std::string>;

const char* const album =
    "REM GENRE \"Art Rock\"\n"
    "REM DATE 1973\n"
    "REM COMMENT \"ExactAudioCopy v1.6\"\n"
    "PERFORMER \"The Band\"\n"
    "SONGWRITER \"Someone\"\n"
    "TITLE \"The Album\"\n"
    "FILE \"album.flac\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"Ünïcode ♪\"\n"
    "    ISRC ABCDE1234567\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Guest Song\"\n"
    "    PERFORMER \"A Guest\"\n"
    "    SONGWRITER \"Another\"\n"
    "    REM DATE 1974\n"
    "    REM COMMENT \"live\"\n"
    "    INDEX 00 00:10:00\n"
    "    INDEX 01 00:12:00\n";

// A value set on the track wins over the disc's: track 2 brings its own date 1974 and comment, yet
// takes GENRE from the album because it names none. The songwriter comes out as COMPOSER, and the
// disc's performer stays ALBUMARTIST even where ARTIST is a guest.
TEST(TrackTags, ComeFromTheSheetAndTheRun)
{
    const cue_parse_result parsed = parse_cue_sheet(album);
    // The table below takes the addresses of tracks 0 and 1, so a failed parse has to end the test
    // here.
    ASSERT_TRUE(parsed.ok) << parsed.error.text;
    const cue_sheet& s = parsed.sheet;
    const tags first = {"TITLE=Ünïcode ♪",  "ARTIST=The Band",   "ALBUM=The Album",
                        "ALBUMARTIST=The Band", "TRACKNUMBER=1", "TRACKTOTAL=2",
                        "DATE=1973",         "GENRE=Art Rock",    "COMMENT=ExactAudioCopy v1.6",
                        "COMPOSER=Someone",  "ISRC=ABCDE1234567"};
    const struct {
        const char* name;
        const cue_sheet* sheet;
        // Holds the track, its number and the total. A null track with number 0 of 2 gives
        // TRACKNUMBER=0 but no TITLE or ISRC; an empty place gives neither number nor total.
        track_place place;
        // Names match in any case and keep the run's spelling. Artist=X and ARTIST=Y both land
        // where ARTIST=The Band stood, an empty COMMENT= takes the sheet's comment out, and a name
        // the sheet lacks goes last.
        tags run;
        tags expected;
    } cases[] = {
        {"the first track", &s, {&s.tracks[0], 1, 2}, {}, first},
        {"a track's own performer, songwriter and remarks", &s, {&s.tracks[1], 2, 2}, {},
         {"TITLE=Guest Song", "ARTIST=A Guest", "ALBUM=The Album", "ALBUMARTIST=The Band", "TRACKNUMBER=2",
          "TRACKTOTAL=2", "DATE=1974", "GENRE=Art Rock", "COMMENT=live", "COMPOSER=Another"}},
        {"the audio before the first track", &s, {nullptr, 0, 2}, {},
         {"ARTIST=The Band", "ALBUM=The Album", "ALBUMARTIST=The Band", "TRACKNUMBER=0", "TRACKTOTAL=2",
          "DATE=1973", "GENRE=Art Rock", "COMMENT=ExactAudioCopy v1.6", "COMPOSER=Someone"}},
        {"the run's tags replace, in any case, where the first stood, or follow", &s, {&s.tracks[0], 1, 2},
         {"genre=Prog", "Artist=X", "ARTIST=Y", "REPLAYGAIN_TRACK_GAIN=-3 dB", "COMMENT=", "ISRC=ZZZZZ0000000"},
         {"TITLE=Ünïcode ♪", "Artist=X", "ARTIST=Y", "ALBUM=The Album", "ALBUMARTIST=The Band", "TRACKNUMBER=1",
          "TRACKTOTAL=2", "DATE=1973", "genre=Prog", "COMPOSER=Someone", "ISRC=ZZZZZ0000000",
          "REPLAYGAIN_TRACK_GAIN=-3 dB"}},
        {"no sheet, a cut track", nullptr, {nullptr, 3, 5}, {"ALBUM=Tape"},
         {"TRACKNUMBER=3", "TRACKTOTAL=5", "ALBUM=Tape"}},
        {"no sheet, one output", nullptr, {}, {"TITLE=Whole"}, {"TITLE=Whole"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole vectors are compared, so the order of the tags counts too.
        EXPECT_EQ(track_tags(c.sheet, c.place, c.run), c.expected);
    }
}

}  // namespace
