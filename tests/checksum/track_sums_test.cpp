// A track's sums against the tools that rippers' users check with: whipper's
// accuraterip-checksum for AccurateRip v1 and v2, ffmpeg's CRC32 hash of the
// samples, shntool's MD5. The sums are taken as the program takes them while
// it writes, fed in pieces of any size in either byte order.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "checksum/checksum_stream.h"
#include "checksum/peer_sums.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

std::string hex(std::uint32_t v)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

struct track_case {
    const char* name;
    std::size_t frames;
    int number;  // on a disc of `count` tracks
    int count;
    std::size_t piece;  // frames fed at a time
    bool little;
};

// Tracks longer and shorter than the five sectors the first and last leave
// out, and one that fills the MD5's queue many times over.
const track_case track_cases[] = {
    {"first", 20000, 1, 3, 1000, true},
    {"middle", 20000, 2, 3, 7, false},
    {"last", 20000, 3, 3, 8192, true},
    {"single, queue filled", 150001, 1, 1, 30011, false},
    {"first of five sectors", 2940, 1, 2, 2939, true},
    {"last of five sectors and one frame", 2941, 2, 2, 1, false},
    {"first, shorter than five sectors", 2000, 1, 3, 333, true},
    {"last, shorter than five sectors", 2000, 3, 3, 2000, false},
    {"single, first and last overlap", 5000, 1, 1, 4096, true},
    {"empty", 0, 2, 3, 1, true},
};

}  // namespace

TEST(TrackSums, MatchPeersForEveryPlaceOnTheDisc)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    scratch_dir dir;
    // One stream for all the tracks, as a run has: each starts from nothing.
    // The MD5 in a thread of its own and in the caller's gives the same.
    checksum_stream streams[2];
    streams[1].md5_thread = false;
    std::size_t shift = 0;
    for (const track_case& c : track_cases) {
        SCOPED_TRACE(c.name);
        // A new stretch of the pattern for every track.
        const std::string samples = pattern_le(c.frames + shift).substr(shift * 4);
        shift += 1237;
        const peer_sums peer = peer_values(dir, samples, c.number, c.count);

        const std::string fed = c.little ? samples : swap_bytes(samples);
        for (checksum_stream& stream : streams) {
            SCOPED_TRACE(stream.md5_thread ? "MD5 thread" : "no MD5 thread");
            start_track_checksums(stream, c.number == 1);
            for (std::size_t at = 0; at < c.frames; at += c.piece) {
                const std::size_t n = std::min(c.piece, c.frames - at);
                feed_track_checksums(stream, reinterpret_cast<const unsigned char*>(fed.data()) + 4 * at, n,
                                     c.little);
            }
            const track_sums ours = finish_track_checksums(stream, c.number == c.count);
            // A last track shorter than five sectors (none on a CD) has no frame
            // to count; the peer's unsigned bound wraps below zero and counts all.
            const bool none_counted = c.number == c.count && c.frames < 5 * 588;
            EXPECT_EQ(hex(ours.ar_v1), none_counted ? "00000000" : peer.ar_v1);
            EXPECT_EQ(hex(ours.ar_v2), none_counted ? "00000000" : peer.ar_v2);
            EXPECT_EQ(hex(ours.crc), peer.crc);
            EXPECT_EQ(md5_hex(ours.md5), peer.md5);
        }
    }
}

// A track left unfinished (a run that fails while it writes) leaves nothing
// behind: the next one's sums are its own, and the thread stops with the stream.
TEST(TrackSums, UnfinishedTrackIsDropped)
{
    const std::string samples = pattern_le(70000);
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
    track_sums whole;
    {
        checksum_stream stream;
        start_track_checksums(stream, true);
        feed_track_checksums(stream, bytes, 70000, true);
        whole = finish_track_checksums(stream, true);
    }
    checksum_stream stream;
    start_track_checksums(stream, false);
    feed_track_checksums(stream, bytes + 4, 69999, true);
    start_track_checksums(stream, true);
    feed_track_checksums(stream, bytes, 70000, true);
    const track_sums again = finish_track_checksums(stream, true);
    EXPECT_EQ(again.crc, whole.crc);
    EXPECT_EQ(again.ar_v1, whole.ar_v1);
    EXPECT_EQ(again.ar_v2, whole.ar_v2);
    EXPECT_EQ(again.md5, whole.md5);
    EXPECT_NE(whole.crc, 0u);

    checksum_stream abandoned;
    start_track_checksums(abandoned, false);
    feed_track_checksums(abandoned, bytes, 70000, false);
}
