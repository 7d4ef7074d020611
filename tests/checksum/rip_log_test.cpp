// Logs as EAC and XLD write them (UTF-16 LE with its mark, UTF-8, CRLF and
// LF), read into each track's sums; and the logs that cannot be read.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checksum/rip_log.h"

namespace {

// A track-by-track rip: each section with its CRCs and AccurateRip result,
// then the summary that repeats them. Track 2's title is not ASCII.
const char* const eac_tracks_log =
    "Exact Audio Copy V1.6 from 23. October 2020\n"
    "\n"
    "EAC extraction logfile from 1. January 2024, 12:00\n"
    "\n"
    "Someone / Caf\xC3\xA9 \xF0\x9F\x8E\xB5\n"
    "\n"
    "TOC of the extracted CD\n"
    "\n"
    "     Track |   Start  |  Length  | Start sector | End sector \n"
    "    ---------------------------------------------------------\n"
    "        1  |  0:00.00 |  4:00.00 |         0    |    17999   \n"
    "        2  |  4:00.00 |  4:02.00 |     18000    |    36149   \n"
    "\n"
    "Track  1\n"
    "\n"
    "     Filename C:\\Music\\01 Intro.wav\n"
    "\n"
    "     Peak level 98.0 %\n"
    "     Track quality 100.0 %\n"
    "     Test CRC 1A2B3C4D\n"
    "     Copy CRC 1A2B3C4D\n"
    "     Accurately ripped (confidence 12)  [0F1E2D3C]  (AR v2)\n"
    "     Copy OK\n"
    "\n"
    "Track  2\n"
    "\n"
    "     Filename C:\\Music\\02 Caf\xC3\xA9.wav\n"
    "\n"
    "     Pre-gap length  0:00:02.00\n"
    "\n"
    "     Track quality 99.8 %\n"
    "     Copy CRC 99aabbcc\n"
    "     Cannot be verified as accurate (confidence 3)  [11223344], AccurateRip returned [55667788]  (AR v1)\n"
    "     Copy finished\n"
    "\n"
    "No errors occurred\n"
    "\n"
    "AccurateRip summary\n"
    "\n"
    "Track  1  accurately ripped (confidence 12)  [0F1E2D3C]  (AR v2)\n"
    "Track  2  cannot be verified as accurate (confidence 3)  [11223344], AccurateRip returned [55667788]  "
    "(AR v1)\n"
    "\n"
    "End of status report\n";

// An image: one CRC for the whole range, the tracks only in the summary; an
// older release's result carries no version and is v1.
const char* const eac_image_log =
    "Exact Audio Copy V0.99 prebeta 5 from 4. May 2009\n"
    "\n"
    "Range status and errors\n"
    "\n"
    "Selected range\n"
    "\n"
    "     Filename C:\\Music\\Album.wav\n"
    "\n"
    "     Copy CRC DEADBEEF\n"
    "     Copy OK\n"
    "\n"
    "AccurateRip summary\n"
    "\n"
    "Track  1  accurately ripped (confidence 5)  [01020304]  (AR v2)\n"
    "Track  2  not present in AccurateRip database\n"
    "Track  3  accurately ripped (confidence 5)  [0A0B0C0D]\n"
    "\n"
    "All tracks accurately ripped\n";

// The sums of the whole disc come before the tracks' and belong to none;
// the variants of the CRC that skip zeros or come from the test run are not
// the track's.
const char* const xld_log =
    "X Lossless Decoder version 20230627 (155.2)\n"
    "\n"
    "XLD extraction logfile from 2024-01-01 12:00:00 +0100\n"
    "\n"
    "AccurateRip Summary (DiscID: 002-0001bde6-0005ddc3-1a032003)\n"
    "    Track 01 : OK (A1 v1 v2, confidence 5/5)\n"
    "    Track 02 : NG\n"
    "\n"
    "All Tracks\n"
    "    Album gain               : -8.40 dB\n"
    "    CRC32 hash (test run)    : 12341234\n"
    "    CRC32 hash               : 43214321\n"
    "    CRC32 hash (skip zero)   : 55555555\n"
    "    Statistics\n"
    "        Read error                           : 0\n"
    "\n"
    "Track 01\n"
    "    Filename : /Music/01 Intro.flac\n"
    "    Pre-gap length : 00:02:00\n"
    "\n"
    "    CRC32 hash (test run)    : 0BADF00D\n"
    "    CRC32 hash               : 0BADF00D\n"
    "    CRC32 hash (skip zero)   : 77777777\n"
    "    AccurateRip v1 signature : 89ABCDEF\n"
    "        ->Rip accurate (v1), confidence 3/5 (total 5/5)\n"
    "    AccurateRip v2 signature : 01234567\n"
    "        ->Rip accurate (v2), confidence 2/5 (total 5/5)\n"
    "    Statistics\n"
    "        Read error                           : 0\n"
    "\n"
    "Track 02\n"
    "    Filename : /Music/02 Song.flac\n"
    "\n"
    "    CRC32 hash               : FEEDFACE\n"
    "    AccurateRip v1 signature : 13579BDF\n"
    "        ->Track not present in AccurateRip database.\n"
    "    AccurateRip v2 signature : 2468ACE0\n"
    "\n"
    "No errors occurred\n"
    "\n"
    "End of status report\n";

// Puts a CR before each LF and copies the rest as it is, so the text must come in with bare LFs: a
// line that already ends in CRLF would come out as CR CR LF. Run it before utf16le, since it works
// on single bytes and in UTF-16 the CR needs a zero byte of its own.
std::string with_crlf(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// UTF-8 to UTF-16 LE behind its byte-order mark, as EAC stores its logs.
std::string utf16le(const std::string& text)
{
    // The text must be whole, well-formed UTF-8: the loop below trusts each lead byte for the
    // length of its sequence and checks neither the continuation bytes nor the end of the string.
    std::string out = "\xFF\xFE";
    // Appends one 16-bit unit, low byte first. ASCII gives a zero high byte; appended as a single
    // char it stays in the string, where appending it as a C string would lose it.
    const auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead, leaving 5, 4 or 3 payload bits for 2, 3 or 4
        // bytes. Each further byte adds 6 bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        std::uint32_t code = n == 1 ? lead : lead & (0x7Fu >> n);
        for (std::size_t k = 1; k < n; ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        i += n;
        if (code < 0x10000) {
            unit(code);
        } else {
            // Code points past 0xFFFF need a surrogate pair, the upper ten bits first. The title's
            // F0 9F 8E B5 is 0x1F3B5; less 0x10000 that is 0xF3B5, so the units are 0xD800 + 0x3C
            // = 0xD83C and 0xDC00 + 0x3B5 = 0xDFB5.
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// What the reader should give for one track. An empty optional is a check too: it equals only
// another empty one, so a sum the log does not state must stay unset rather than come back as 0.
struct expected_track {
    int number;
    std::optional<std::uint32_t> crc;
    std::optional<std::uint32_t> ar_v1;
    std::optional<std::uint32_t> ar_v2;
};

// Track 2's sum is the rip's own, in the first brackets, not the 55667788 that the database
// returned; its CRC is written in lower case in the log. The version at the end of the result line
// decides which of the two AccurateRip fields is filled.
const std::vector<expected_track> eac_tracks = {
    {1, 0x1A2B3C4D, std::nullopt, 0x0F1E2D3C},
    {2, 0x99AABBCC, 0x11223344, std::nullopt},
};
// Track 2, not in the database, has no sum at all but still counts as a track.
const std::vector<expected_track> eac_image_tracks = {
    {1, std::nullopt, std::nullopt, 0x01020304},
    {2, std::nullopt, std::nullopt, std::nullopt},
    {3, std::nullopt, 0x0A0B0C0D, std::nullopt},
};
// The "Track 01 : OK" lines of the summary at the top open no sections, or the real ones further
// down would count as second sections. Track 2 keeps its signatures although the database does not
// know it.
const std::vector<expected_track> xld_tracks = {
    {1, 0x0BADF00D, 0x89ABCDEF, 0x01234567},
    {2, 0xFEEDFACE, 0x13579BDF, 0x2468ACE0},
};

struct log_case {
    const char* name;
    // A std::string, as the UTF-16 logs contain zero bytes that would end a C string early.
    std::string bytes;
    std::vector<expected_track> tracks;
};

}  // namespace

TEST(RipLog, TracksOfEacAndXldLogs)
{
    // The first three cases hold the same log in different encodings and line ends and share one
    // expected list, so neither may change the result.
    const log_case cases[] = {
        {"EAC, UTF-16 LE, CRLF", utf16le(with_crlf(eac_tracks_log)), eac_tracks},
        {"EAC, UTF-8 with its mark", "\xEF\xBB\xBF" + std::string(eac_tracks_log), eac_tracks},
        {"EAC, UTF-8, CRLF", with_crlf(eac_tracks_log), eac_tracks},
        {"EAC image", utf16le(with_crlf(eac_image_log)), eac_image_tracks},
        {"XLD", xld_log, xld_tracks},
        {"XLD, CRLF", with_crlf(xld_log), xld_tracks},
    };
    for (const log_case& c : cases) {
        SCOPED_TRACE(c.name);
        const rip_log_result r = read_rip_log(c.bytes);
        ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.text;
        // Must stop the test on a mismatch, because the loop below indexes r.tracks by the
        // expected count.
        ASSERT_EQ(r.tracks.size(), c.tracks.size());
        for (std::size_t i = 0; i < c.tracks.size(); ++i) {
            SCOPED_TRACE(c.tracks[i].number);
            EXPECT_EQ(r.tracks[i].number, c.tracks[i].number);
            EXPECT_EQ(r.tracks[i].crc, c.tracks[i].crc);
            EXPECT_EQ(r.tracks[i].ar_v1, c.tracks[i].ar_v1);
            EXPECT_EQ(r.tracks[i].ar_v2, c.tracks[i].ar_v2);
        }
    }
}

TEST(RipLog, FaultsNameTheirLine)
{
    // The UTF-16 entry spells out its own CRLF and so goes straight to utf16le.
    const struct {
        const char* name;
        std::string bytes;
        int line;
        const char* text;
    } cases[] = {
        {"empty", "", 0, "no tracks: not a log of EAC or XLD"},
        {"a cue sheet", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 0,
         "no tracks: not a log of EAC or XLD"},
        {"UTF-16 without tracks", utf16le("Exact Audio Copy V1.6\r\n"), 0, "no tracks: not a log of EAC or XLD"},
        {"a section twice", "Track  1\n     Copy CRC 00000001\nTrack  1\n", 3, "a second section for track 1"},
        {"the summary disagrees",
         "Track  1\n     Accurately ripped (confidence 2)  [00000001]  (AR v2)\n\n"
         "Track  1  accurately ripped (confidence 2)  [00000002]  (AR v2)\n",
         4, "a second, different AccurateRip v2 sum for track 1"},
        {"a short CRC", "Track 01\n    CRC32 hash               : 1A2B3C\n", 2, "a sum that is not eight hex digits"},
        {"a long CRC", "Track  1\n     Copy CRC 1A2B3C4D5\n", 2, "a sum that is not eight hex digits"},
        {"an unknown version", "Track  1\n     Accurately ripped (confidence 2)  [00000001]  (AR v3)\n", 2,
         "an AccurateRip result of an unknown version"},
        {"track 0", "\nTrack  0\n", 2, "track number 0 is not 1 to 99"},
        {"track 100", "Track 99\n     Copy CRC 00000001\nTrack 100\n", 3, "track number 100 is not 1 to 99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rip_log_result r = read_rip_log(c.bytes);
        // Nothing below depends on this check, so a failure does not stop the remaining cases.
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.line, c.line);
        EXPECT_EQ(r.error.text, c.text);
    }
}
