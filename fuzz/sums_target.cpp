// Fuzzes the sums that check a rip and the reader of rip logs. The bytes are
// a log: the reader gives tracks or an error, never a crash, and the tracks
// are what it promises (at least one, numbers 1 to 99 ascending). The same
// bytes are also a track's audio: the first three choose its place on the
// disc, its byte order, the pieces it is fed in and its length (the rest
// repeated to fill it); the sums taken while it is fed must be those of the
// whole track at once, AccurateRip's counted frame by frame from its definition,
// with the MD5 taken in a thread of its own and in the caller's.

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nettle/md5.h>
#include <zlib.h>

#include "checksum/checksum_stream.h"
#include "checksum/rip_log.h"

namespace {

[[noreturn, gnu::format(printf, 1, 2)]] void fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("sums target: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

void check_log(std::string_view bytes)
{
    const rip_log_result r = read_rip_log(bytes);
    if (!r.ok) {
        if (r.error.text.empty() || r.error.line < 0 || static_cast<std::size_t>(r.error.line) > bytes.size() + 1)
            fail("error at line %d: '%s'", r.error.line, r.error.text.c_str());
        return;
    }
    if (r.tracks.empty())
        fail("a log read with no tracks");
    int previous = 0;
    for (const logged_track& t : r.tracks) {
        if (t.number <= previous || t.number > 99 || t.line < 1)
            fail("track %d after %d, line %d", t.number, previous, t.line);
        previous = t.number;
    }
}

// A whole track's AccurateRip sums, frame by frame: frame m counts unless it
// is among the first track's first 2939 or the last track's last 2940.
accuraterip_sums slow_accuraterip(const std::string& le, bool first, bool last)
{
    const std::size_t n = le.size() / 4;
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
    for (std::size_t m = 1; m <= n; ++m) {
        if ((first && m < 2940) || (last && m + 2940 > n))
            continue;
        std::uint64_t w = 0;
        for (int i = 3; i >= 0; --i)
            w = w << 8 | static_cast<unsigned char>(le[4 * (m - 1) + static_cast<std::size_t>(i)]);
        const std::uint64_t product = m * w;
        v1 += static_cast<std::uint32_t>(product);
        v2 += static_cast<std::uint32_t>(product) + static_cast<std::uint32_t>(product >> 32);
    }
    return {v1, v2};
}

void check_stream(checksum_stream& stream, const std::string& le, const std::string& fed, bool first,
                  bool last, bool little, std::size_t piece)
{
    const std::size_t frames = le.size() / 4;
    start_track_checksums(stream, first);
    for (std::size_t at = 0; at < frames; at += piece)
        feed_track_checksums(stream, reinterpret_cast<const unsigned char*>(fed.data()) + 4 * at,
                             std::min(piece, frames - at), little);
    const track_sums got = finish_track_checksums(stream, last);

    const auto* data = reinterpret_cast<const unsigned char*>(le.data());
    const auto crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data, le.size()));
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, le.size(), data);
    std::array<unsigned char, 16> digest{};
    md5_digest(&md5, MD5_DIGEST_SIZE, digest.data());
    const accuraterip_sums ar = slow_accuraterip(le, first, last);
    if (got.crc != crc || got.md5 != digest || got.ar_v1 != ar.v1 || got.ar_v2 != ar.v2)
        fail("%zu frames, first %d, last %d, little %d, pieces of %zu, MD5 thread %d: "
             "CRC %08X (%08X), v1 %08X (%08X), v2 %08X (%08X), MD5 %s (%s)",
             frames, first, last, little, piece, stream.md5_thread, got.crc, crc, got.ar_v1, ar.v1,
             got.ar_v2, ar.v2, md5_hex(got.md5).c_str(), md5_hex(digest).c_str());
}

void check_sums(std::string_view bytes)
{
    if (bytes.size() < 3)
        return;
    const auto choice = static_cast<unsigned char>(bytes[0]);
    const bool first = (choice & 1) != 0;
    const bool last = (choice & 2) != 0;
    const bool little = (choice & 4) != 0;
    const std::size_t piece = 1 + (static_cast<std::size_t>(choice >> 3) * 397) % 9001;
    const std::size_t frames =
        (static_cast<unsigned char>(bytes[1]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[2])) << 8) %
        12000;
    const std::string_view fill = bytes.substr(3);
    std::string le(frames * 4, '\0');
    if (!fill.empty())
        for (std::size_t i = 0; i < le.size(); ++i)
            le[i] = fill[i % fill.size()];
    std::string fed = le;
    if (!little)
        for (std::size_t i = 0; i + 1 < fed.size(); i += 2)
            std::swap(fed[i], fed[i + 1]);

    // One stream for every run, as one for every track of a run; the MD5 in
    // a thread of its own and in the caller's.
    static checksum_stream streams[2] = {{}, {false, {}}};
    for (checksum_stream& stream : streams)
        check_stream(stream, le, fed, first, last, little, piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_log(bytes);
    check_sums(bytes);
    return 0;
}
