/*
 * Checks the text that the cue and TOC writers make from a disc layout of separate track files, or
 * from one image with a list of tracks. Small builders assemble layouts, which go to both writers
 * where the rules are shared, and the result is compared as a whole string, so order and spacing
 * count. A result carries either text or an error: good input must leave the error empty, and
 * refused input is recognised by a phrase in it. Times are in sectors, 75 to the second. The image
 * cue sheet is also parsed again to show that nothing is lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cue_fixtures.h"
#include "layout/cue_writer.h"
#include "layout/toc_writer.h"

namespace {

using cue_fixtures::msf;

// The default length is 5 s, or 375 sectors, so valid index places in such a file run from 0 to
// 374.
layout_file file(const std::string& name, cue_file_type type = cue_file_type::wave, long sectors = msf(0, 5, 0))
{
    return {name, type, sectors};
}

// Sets just the number and the indexes; gaps, flags and texts keep their defaults until a test
// fills them in. An index is given as its number, the position of its file in the layout's list,
// and the sector within that file.
layout_track track(int number, std::vector<layout_index> indexes)
{
    layout_track t;
    t.number = number;
    t.indexes = std::move(indexes);
    return t;
}

// A file of 5 s for each track, its INDEX 01 at the start.
disc_layout one_file_each(const std::vector<std::pair<int, std::string>>& tracks)
{
    disc_layout d;
    for (const auto& [number, name] : tracks) {
        // The track goes in before its file, so files.size() is still the position the file is
        // about to take. With the two lines swapped, each index would point one file too far.
        d.tracks.push_back(track(number, {{1, d.files.size(), 0}}));
        d.files.push_back(file(name));
    }
    return d;
}

// The audio before track 1 in a file of its own, then three tracks with
// every field used once.
disc_layout full_layout()
{
    disc_layout d;
    // The last value of a remark says whether it is written in quotes: GENRE gives a bare Rock,
    // COMMENT gives "Live, 1999" quoted.
    d.disc = {"0724384260927", "The Album", "The Band", "The Writer",
              {{"GENRE", "Rock", false}, {"COMMENT", "Live, 1999", true}}};
    d.files = {file("t00.wav"), file("t01.wav"), file("t02.raw", cue_file_type::binary),
               file("sub/t03.cdr", cue_file_type::motorola)};
    // Track 1 lies across two files, with INDEX 00 in file 0 and INDEX 01 in file 1, so a writer
    // has to change files in the middle of a track.
    d.tracks = {track(1, {{0, 0, 0}, {1, 1, 0}}), track(2, {{1, 2, 0}}), track(3, {{1, 3, 0}})};
    layout_track& one = d.tracks[0];
    one.title = "One";
    one.performer = "Band";
    one.songwriter = "Writer";
    one.isrc = "GBAYE9900001";
    one.flags = {"DCP"};
    one.remarks = {{"COMPOSER", "Someone Else", true}, {"REPLAYGAIN_TRACK_GAIN", "-7.10 dB", false}};
    // This silence is in no file and comes on top of the INDEX 00 audio in t00.wav.
    one.pregap = msf(0, 1, 0);
    d.tracks[1].flags = {"4CH", "PRE", "SCMS"};
    d.tracks[1].pregap = msf(0, 2, 0);
    // 1 s and 30 sectors, 105 in all, which has to come out as 00:01:30 and not as a decimal
    // fraction.
    d.tracks[1].postgap = msf(0, 1, 30);
    // A cue sheet has no escape for a line break, so the cue writer puts a space here, while the
    // TOC writer keeps it as \012.
    d.tracks[2].title = "Line\nbreak";
    return d;
}

// A FILE line comes just before the first index that lies in that file. For track 1 this puts
// t00.wav ahead of the TRACK line and t01.wav between INDEX 00 and INDEX 01. PREGAP stands before
// the indexes and POSTGAP after them.
TEST(WriteTrackCue, EveryFieldInItsPlace)
{
    const layout_text r = write_track_cue(full_layout());
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.text,
              "REM GENRE Rock\n"
              "REM COMMENT \"Live, 1999\"\n"
              "CATALOG 0724384260927\n"
              "TITLE \"The Album\"\n"
              "PERFORMER \"The Band\"\n"
              "SONGWRITER \"The Writer\"\n"
              "FILE \"t00.wav\" WAVE\n"
              "  TRACK 01 AUDIO\n"
              "    TITLE \"One\"\n"
              "    PERFORMER \"Band\"\n"
              "    SONGWRITER \"Writer\"\n"
              "    REM COMPOSER \"Someone Else\"\n"
              "    REM REPLAYGAIN_TRACK_GAIN -7.10 dB\n"
              "    ISRC GBAYE9900001\n"
              "    FLAGS DCP\n"
              "    PREGAP 00:01:00\n"
              "    INDEX 00 00:00:00\n"
              "FILE \"t01.wav\" WAVE\n"
              "    INDEX 01 00:00:00\n"
              "FILE \"t02.raw\" BINARY\n"
              "  TRACK 02 AUDIO\n"
              "    FLAGS 4CH PRE SCMS\n"
              "    PREGAP 00:02:00\n"
              "    INDEX 01 00:00:00\n"
              "    POSTGAP 00:01:30\n"
              "FILE \"sub/t03.cdr\" MOTOROLA\n"
              "  TRACK 03 AUDIO\n"
              "    TITLE \"Line break\"\n"
              "    INDEX 01 00:00:00\n");
}

// Fields left empty give no line at all, so the sheet begins directly with FILE.
TEST(WriteTrackCue, PlainTracksWithoutDiscFields)
{
    const layout_text r = write_track_cue(one_file_each({{1, "a.wav"}, {2, "b.wav"}}));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.text,
              "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
}

// A pregap at the end of the file before (gaps appended) or at the start of
// the track's own file (prepended), an INDEX 02, and a PREGAP of silence.
struct gaps_row {
    const char* name;
    disc_layout layout;
    std::string cue;
    std::string toc;
};

// Builds the same disc twice, with the 2 s gap before track 2 first in a.wav and then in b.wav.
// The expected TOC texts count INDEX from the track's START, not from the file: INDEX 02 at sector
// 450 less INDEX 01 at 150 is 300, so 00:04:00, where the cue sheet says 00:06:00.
std::vector<gaps_row> gaps_rows()
{
    disc_layout append;
    append.files = {file("a.wav", cue_file_type::wave, 600), file("b.wav", cue_file_type::wave, 900),
                    file("c.wav", cue_file_type::wave, 450)};
    // a.wav has 600 sectors and track 2's gap starts at 450, so track 1 gets a length of 00:06:00
    // in the TOC. The gap runs to the end of the file and needs none.
    append.tracks = {track(1, {{1, 0, 0}}), track(2, {{0, 0, 450}, {1, 1, 0}, {2, 1, 300}}), track(3, {{1, 2, 0}})};
    // Track 3 has no INDEX 00, so this silence can be a plain PREGAP of 00:02:00 in both formats.
    append.tracks[2].pregap = 150;
    // Copied only after track 3 has its pregap, so both layouts share that track and its expected
    // text.
    disc_layout prepend = append;
    // The 150 sectors of gap move from a.wav to b.wav: 600 becomes 450 and 900 becomes 1050. Track
    // 2's later indexes move up by the same 150.
    prepend.files[0].sectors = 450;
    prepend.files[1].sectors = 1050;
    prepend.tracks[1].indexes = {{0, 1, 0}, {1, 1, 150}, {2, 1, 450}};
    // With an INDEX 00 as well, the TOC writes this as SILENCE, and START covers both parts: 75 +
    // 150 = 225 sectors, or 00:03:00.
    prepend.tracks[1].pregap = 75;
    const std::string third_cue = "FILE \"c.wav\" WAVE\n  TRACK 03 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n";
    const std::string third_toc = "\nTRACK AUDIO\nPREGAP 00:02:00\nFILE \"c.wav\" 0\n";
    return {
        {"appended", append,
         "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:06:00\n"
         "FILE \"b.wav\" WAVE\n    INDEX 01 00:00:00\n    INDEX 02 00:04:00\n" +
             third_cue,
         "CD_DA\n\nTRACK AUDIO\nFILE \"a.wav\" 0 00:06:00\n"
         "\nTRACK AUDIO\nFILE \"a.wav\" 00:06:00\nSTART\nFILE \"b.wav\" 0\nINDEX 00:04:00\n" +
             third_toc},
        {"prepended, with silence before the pregap", prepend,
         "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    PREGAP 00:01:00\n    INDEX 00 00:00:00\n"
         "    INDEX 01 00:02:00\n    INDEX 02 00:06:00\n" +
             third_cue,
         "CD_DA\n\nTRACK AUDIO\nFILE \"a.wav\" 0\n"
         "\nTRACK AUDIO\nSILENCE 00:01:00\nFILE \"b.wav\" 0\nSTART 00:03:00\nINDEX 00:04:00\n" +
             third_toc},
    };
}

TEST(WriteTrackSheets, EveryIndexInTheFileItLiesIn)
{
    for (const gaps_row& row : gaps_rows()) {
        SCOPED_TRACE(row.name);
        const layout_text cue = write_track_cue(row.layout);
        const layout_text toc = write_track_toc(row.layout);
        // The two errors are joined, so one check fails if either writer refuses, and shows its
        // message.
        ASSERT_EQ(cue.error + toc.error, "");
        EXPECT_EQ(cue.text, row.cue);
        EXPECT_EQ(toc.text, row.toc);
    }
}

// Both writers must refuse the same layouts with the same wording, and must return no partial
// text.
TEST(WriteTrackLists, RefusedLayouts)
{
    struct row {
        const char* name;
        disc_layout layout;
        // A part of the message, enough to tell that the layout failed for the intended reason and
        // not for another.
        const char* says;
    };
    // A valid layout that the rows below spoil in a single respect.
    const disc_layout two = one_file_each({{1, "a.wav"}, {2, "b.wav"}});
    std::vector<row> rows = {
        {"nothing", {}, "no track"},
        {"quote in a name", one_file_each({{1, "say \"hi\".wav"}}), "double quote"},
        {"line break in a name", one_file_each({{1, "a\nb.wav"}}), "line break"},
        {"empty name", one_file_each({{1, ""}}), "empty"},
        {"numbers down", one_file_each({{2, "a.wav"}, {1, "b.wav"}}), "track 01 after track 02"},
        {"number twice", one_file_each({{1, "a.wav"}, {1, "b.wav"}}), "track 01 after track 01"},
        {"track 00", one_file_each({{0, "a.wav"}, {1, "b.wav"}}), "track number 0 not from 1 to 99"},
        {"track 100", one_file_each({{1, "a.wav"}, {100, "b.wav"}}), "100"},
    };
    // Applies the change to a fresh copy of the valid layout, so rows do not affect each other and
    // the change alone can cause the error.
    const auto changed = [&](const char* name, const char* says, auto change) {
        disc_layout d = two;
        change(d);
        rows.push_back({name, d, says});
    };
    // Twelve characters, as an ISRC should have, so it is the hyphen that is refused and not the
    // length.
    changed("bad isrc", "ISRC", [](disc_layout& d) { d.tracks[0].isrc = "GB-AYE990000"; });
    // Flags are separated by spaces on the FLAGS line, so this one would read back as three.
    changed("bad flag", "flag", [](disc_layout& d) { d.tracks[0].flags = {"D C P"}; });
    changed("negative gap", "negative", [](disc_layout& d) { d.tracks[0].postgap = -1; });
    changed("bad catalog", "catalog", [](disc_layout& d) { d.disc.catalog = "12345"; });
    changed("only an INDEX 00", "track 02 has no INDEX 01", [](disc_layout& d) { d.tracks[1].indexes[0].number = 0; });
    // Goes from INDEX 01 to 03. Sector 10 is a valid place after 0, which leaves the number as the
    // only mistake.
    changed("index numbers skip", "up by one", [](disc_layout& d) { d.tracks[1].indexes.push_back({3, 1, 10}); });
    // b.wav holds sectors 0 to 374, so 375 is the first place past its end.
    changed("index past its file", "past the end of b.wav", [](disc_layout& d) { d.tracks[1].indexes.push_back({2, 1, 375}); });
    // The files are numbered 0 and 1, so 2 is the first position without a file.
    changed("index in no file", "in no file", [](disc_layout& d) { d.tracks[1].indexes[0].file = 2; });
    // Both indexes now lie in a.wav, at 10 and then 5. b.wav is dropped with them, or it would be
    // a file without an index, which is an error of its own.
    changed("places going back", "do not ascend", [](disc_layout& d) {
        d.tracks[1].indexes = {{0, 0, 10}, {1, 0, 5}};
        d.files.pop_back();
    });
    // Removing track 2 leaves b.wav in the list with nothing pointing to it.
    changed("a file without an index", "b.wav holds no index", [](disc_layout& d) {
        d.tracks.pop_back();
    });
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        for (const layout_text& r : {write_track_cue(c.layout), write_track_toc(c.layout)}) {
            EXPECT_EQ(r.text, "");
            EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        }
    }
}

// DCP, 4CH and PRE become COPY, FOUR_CHANNEL_AUDIO and PRE_EMPHASIS, while SCMS and the remarks
// leave no line. In CD-TEXT a track without a performer takes the disc's, but a missing title or
// songwriter stays an empty string. The postgap becomes SILENCE after the track's audio.
TEST(WriteTrackToc, EveryFieldInItsPlace)
{
    disc_layout d = full_layout();
    // A Motorola file is named without SWAP, unlike the binary t02.raw.
    d.files[0] = file("t00.cdr", cue_file_type::motorola);
    // Takes in each kind of character: the quotes get a backslash, the backslash becomes \134, é
    // becomes \351 and the euro sign a question mark.
    d.tracks[0].title = "Say \"hi\" \\ caf\xC3\xA9 \xE2\x82\xAC";  // the euro sign is not in ISO-8859-1
    const layout_text r = write_track_toc(d);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.text,
              "CD_DA\n"
              "CATALOG \"0724384260927\"\n"
              "\n"
              "CD_TEXT {\n"
              "  LANGUAGE_MAP {\n"
              "    0 : EN\n"
              "  }\n"
              "  LANGUAGE 0 {\n"
              "    TITLE \"The Album\"\n"
              "    PERFORMER \"The Band\"\n"
              "    SONGWRITER \"The Writer\"\n"
              "  }\n"
              "}\n"
              "\n"
              "TRACK AUDIO\n"
              "COPY\n"
              "ISRC \"GBAYE9900001\"\n"
              "CD_TEXT {\n"
              "  LANGUAGE 0 {\n"
              "    TITLE \"Say \\\"hi\\\" \\134 caf\\351 ?\"\n"
              "    PERFORMER \"Band\"\n"
              "    SONGWRITER \"Writer\"\n"
              "  }\n"
              "}\n"
              "SILENCE 00:01:00\n"
              "FILE \"t00.cdr\" 0\n"
              "START\n"
              "FILE \"t01.wav\" 0\n"
              "\n"
              "TRACK AUDIO\n"
              "FOUR_CHANNEL_AUDIO\n"
              "PRE_EMPHASIS\n"
              "CD_TEXT {\n"
              "  LANGUAGE 0 {\n"
              "    TITLE \"\"\n"
              "    PERFORMER \"The Band\"\n"
              "    SONGWRITER \"\"\n"
              "  }\n"
              "}\n"
              "PREGAP 00:02:00\n"
              "FILE \"t02.raw\" SWAP 0\n"
              "SILENCE 00:01:30\n"
              "\n"
              "TRACK AUDIO\n"
              "CD_TEXT {\n"
              "  LANGUAGE 0 {\n"
              "    TITLE \"Line\\012break\"\n"
              "    PERFORMER \"The Band\"\n"
              "    SONGWRITER \"\"\n"
              "  }\n"
              "}\n"
              "FILE \"sub/t03.cdr\" 0\n");
}

// CD-TEXT is all or nothing: without any text no block is written, but a single field brings the
// block, with its three entries, to the disc and both tracks.
TEST(WriteTrackToc, CdTextWhereTheSheetHasText)
{
    disc_layout d = one_file_each({{1, "a.wav"}, {2, "b.wav"}});
    const layout_text none = write_track_toc(d);
    ASSERT_EQ(none.error, "");
    EXPECT_EQ(none.text, "CD_DA\n\nTRACK AUDIO\nFILE \"a.wav\" 0\n\nTRACK AUDIO\nFILE \"b.wav\" 0\n");
    // A songwriter alone is CD-TEXT: then for the disc and every track.
    d.tracks[1].songwriter = "Writer \xE2\x80\x9CW\xE2\x80\x9D";
    const layout_text one = write_track_toc(d);
    ASSERT_EQ(one.error, "");
    // The block for a place without text of its own, expected here for the disc and for track 1.
    const std::string empty = "  LANGUAGE 0 {\n    TITLE \"\"\n    PERFORMER \"\"\n    SONGWRITER \"\"\n  }\n";
    EXPECT_EQ(one.text, "CD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n" + empty +
                            "}\n\nTRACK AUDIO\nCD_TEXT {\n" + empty + "}\nFILE \"a.wav\" 0\n"
                            "\nTRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"\"\n    PERFORMER \"\"\n"
                            "    SONGWRITER \"Writer \\\"W\\\"\"\n  }\n}\nFILE \"b.wav\" 0\n");
}

// cdrdao goes by the ending of the name, so a wave file has to end in .wav, in any case, and other
// types must not. A bare "wav" has no ending, and "a.wave" has a different one.
TEST(WriteTrackToc, NamesThatCdrdaoWouldReadAsTheWrongType)
{
    struct row {
        const char* name;
        cue_file_type type;
        bool ok;
    };
    const std::vector<row> rows = {
        {"a.wav", cue_file_type::wave, true},       {"A.WAV", cue_file_type::wave, true},
        {"a.Wav", cue_file_type::wave, true},       {"a.wave", cue_file_type::wave, false},
        {"wav", cue_file_type::wave, false},        {"a.cdr", cue_file_type::motorola, true},
        {"a.wav", cue_file_type::motorola, false},  {"a.raw", cue_file_type::binary, true},
        {"a.WAV", cue_file_type::binary, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        disc_layout d = one_file_each({{1, c.name}});
        d.files[0].type = c.type;
        const layout_text t = write_track_toc(d);
        EXPECT_EQ(t.error.empty(), c.ok) << t.error;
        // The same rule has to hold for an image, so the name and type are tried there with one
        // track in 10 sectors.
        const layout_text i = write_image_toc(c.name, c.type, {{1, 0, 0}}, 10);
        EXPECT_EQ(i.error.empty(), c.ok) << i.error;
    }
}

// Bytes that cannot stand as they are become a backslash and three octal digits. The row with a
// NUL gives its length of 5, since a plain literal would end at the NUL.
TEST(TocString, EscapesAsCdrdaoReadsThem)
{
    struct row {
        std::string text;
        // True converts UTF-8 to ISO-8859-1, so é is the single \351, and a character with no
        // counterpart gives one question mark, however many bytes it has. False escapes the bytes
        // themselves, so é is \303\251 and a file name still matches the one on disk.
        bool latin1;
        std::string toc;
    };
    const std::vector<row> rows = {
        {"plain text", true, "\"plain text\""},
        {"", true, "\"\""},
        {"\"", true, "\"\\\"\""},
        {"a\\b", true, "\"a\\134b\""},
        {"tab\there", true, "\"tab\\011here\""},
        {std::string("nul\0x", 5), true, "\"nul\\000x\""},
        {"\x7F", true, "\"\\177\""},
        {"\xC3\xA9\xC3\xBF", true, "\"\\351\\377\""},           // é ÿ in ISO-8859-1
        {"\xE2\x82\xAC" "x" "\xF0\x9F\x8E\xB5", true, "\"?x?\""},  // outside ISO-8859-1
        // Typographic quotes, dashes and the ellipsis in their ASCII forms.
        {"\xE2\x80\x9CRock\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x98n\xE2\x80\x99 \xE2\x80\x94 Roll\xE2\x80\xA6", true,
         "\"\\\"Rock\\\" - 'n' - Roll...\""},
        {"\xE2\x80\x9E\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9F\xE2\x80\xB9\xE2\x80\xBA\xE2\x80\x90\xE2\x80\x91\xE2\x80\x92\xE2\x80\x95\xE2\x88\x92", true,
         "\"\\\"''\\\"<>-----\""},
        {"\xE9\xFF", true, "\"??\""},                             // not UTF-8
        {"caf\xC3\xA9.wav", false, "\"caf\\303\\251.wav\""},     // names keep their bytes
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.toc);
        EXPECT_EQ(toc_string(c.text, c.latin1), c.toc);
    }
}

// Equal index places mean that there is no gap, so tracks 1 and 3 get INDEX 01 alone. Track 4 has
// a gap of a single sector, which is enough for an INDEX 00.
TEST(WriteImageCue, IndexZeroOnlyWhereAGapStarts)
{
    // Each entry is the track number, the place of INDEX 00 and the place of INDEX 01, in sectors
    // from the start of the image.
    const std::vector<image_track> tracks = {
        {1, 0, 0}, {2, msf(3, 0, 0), msf(3, 2, 10)}, {3, msf(6, 0, 0), msf(6, 0, 0)}, {4, msf(9, 0, 0), msf(9, 0, 1)}};
    const layout_text r = write_image_cue("rec ording.wav", cue_file_type::wave, tracks);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.text,
              "FILE \"rec ording.wav\" WAVE\n"
              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    INDEX 00 03:00:00\n    INDEX 01 03:02:10\n"
              "  TRACK 03 AUDIO\n    INDEX 01 06:00:00\n"
              "  TRACK 04 AUDIO\n    INDEX 00 09:00:00\n    INDEX 01 09:00:01\n");

    // The reader takes it back as it was meant.
    const cue_parse_result back = parse_cue_sheet(r.text);
    ASSERT_TRUE(back.ok) << back.error.text;
    EXPECT_EQ(back.sheet.files.front().name, "rec ording.wav");
    // Has to stop the test on a mismatch, since the loop uses one position for both lists.
    ASSERT_EQ(back.sheet.tracks.size(), tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.sheet.tracks[i].number, tracks[i].number);
        EXPECT_EQ(index_time(back.sheet.tracks[i], 1), tracks[i].index1);
        const long zero = index_time(back.sheet.tracks[i], 0);
        // A negative time stands for an absent INDEX 00, which the writer leaves out when it
        // equals INDEX 01. The comparison then falls back to INDEX 01, as for track 3 at 06:00:00.
        EXPECT_EQ(zero < 0 ? tracks[i].index1 : zero, tracks[i].index0);
    }
}

// Places must strictly increase from one track to the next: a gap that starts at 10, where the
// track before has its INDEX 01, would leave that track no audio. Within a track INDEX 00 may
// equal INDEX 01 but not follow it.
TEST(WriteImageTracks, RefusedTrackLists)
{
    struct row {
        const char* name;
        std::vector<image_track> tracks;
        // Goes to the TOC writer alone. With 100 sectors, a last INDEX 01 at 100 leaves nothing to
        // play and is refused.
        long image_sectors;
        const char* says;
    };
    const std::vector<row> rows = {
        {"nothing", {}, 100, "no track"},
        {"number 0", {{0, 0, 0}}, 100, "from 1 to 99"},
        {"numbers down", {{2, 0, 0}, {1, 10, 10}}, 100, "after track 02"},
        {"index 00 after 01", {{1, 0, 0}, {2, 20, 10}}, 100, "do not increase"},
        {"gap starts inside the track before", {{1, 0, 10}, {2, 10, 20}}, 100, "do not increase"},
        {"negative", {{1, -1, 0}}, 100, "do not increase"},
        {"last track at the end", {{1, 0, 0}, {2, 50, 100}}, 100, "end of the image"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        const layout_text cue = write_image_cue("i.wav", cue_file_type::wave, c.tracks);
        const layout_text toc = write_image_toc("i.wav", cue_file_type::wave, c.tracks, c.image_sectors);
        EXPECT_NE(toc.error.find(c.says), std::string::npos) << toc.error;
        // The cue sheet does not know the image's length.
        if (std::string(c.name) != "last track at the end") {
            EXPECT_NE(cue.error.find(c.says), std::string::npos) << cue.error;
        } else {
            EXPECT_EQ(cue.error, "");
        }
    }
    // The name is checked here as in the track sheets, since a double quote inside it would end
    // the quoted string early.
    EXPECT_NE(write_image_cue("a\"b.wav", cue_file_type::wave, {{1, 0, 0}}).error, "");
    // A negative length is an error in itself, even with a valid track.
    EXPECT_NE(write_image_toc("i.wav", cue_file_type::wave, {{1, 0, 0}}, -1).error, "");
}

// A track's range runs from its INDEX 00 to that of the next track, and START is the distance to
// its own INDEX 01: track 2 begins at 03:00:00, lasts 03:00:00 and starts 00:02:10 in. The last
// track has no length and runs to the end of the image.
TEST(WriteImageToc, FileRangesFromEachGapAndStartsAtIndexOne)
{
    // Track 1 has its INDEX 00 at 1 s, yet its range is expected from 0, which makes its START
    // 00:02:00 and not 00:01:00.
    const std::vector<image_track> tracks = {
        {1, msf(0, 1, 0), msf(0, 2, 0)}, {2, msf(3, 0, 0), msf(3, 2, 10)}, {3, msf(6, 0, 0), msf(6, 0, 0)}};
    const layout_text r = write_image_toc("image.cdr", cue_file_type::motorola, tracks, msf(8, 0, 0));
    ASSERT_EQ(r.error, "");
    // The first track takes the audio from the image's start.
    EXPECT_EQ(r.text,
              "CD_DA\n"
              "\nTRACK AUDIO\nFILE \"image.cdr\" 00:00:00 03:00:00\nSTART 00:02:00\n"
              "\nTRACK AUDIO\nFILE \"image.cdr\" 03:00:00 03:00:00\nSTART 00:02:10\n"
              "\nTRACK AUDIO\nFILE \"image.cdr\" 06:00:00\n");
    // One sector is the shortest image that can hold a track at 0. The binary type adds SWAP
    // before the start time.
    const layout_text swapped = write_image_toc("image.raw", cue_file_type::binary, {{1, 0, 0}}, 1);
    EXPECT_EQ(swapped.text, "CD_DA\n\nTRACK AUDIO\nFILE \"image.raw\" SWAP 00:00:00\n");
}

}  // namespace
