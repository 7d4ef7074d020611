/*
 * Builds up a track's AccurateRip sums piece by piece, and writes an MD5 as hex. The calls are
 * start, any number of feeds in the order of the samples, then finish. The state counts the frames
 * across feeds, so the result does not depend on where the pieces are cut. finish only reads the
 * state.
 */
#include "checksum/track_sums.h"

#include <algorithm>
#include <cstring>

#include "base/sample_order.h"

namespace {

// memcpy allows a frame at any address; the swap gives the same number on a big-endian machine.
std::uint32_t frame_word(const unsigned char* frame)
{
    std::uint32_t w;
    std::memcpy(&w, frame, 4);
    return machine_little ? w : __builtin_bswap32(w);
}

// The products of `count` frames with their numbers, from m on, added up.
// The numbers are 32-bit words and wrap as the sums' definition does.
SAMPLE_LOOP_CLONES void weigh_frames(const unsigned char* frames, std::size_t count, std::uint32_t m,
                                     std::uint32_t& low, std::uint32_t& high)
{
    std::uint32_t lo = low;
    std::uint32_t hi = high;
    for (std::size_t i = 0; i < count; ++i) {
        // Widened before the multiplication, or the high half would be lost.
        const std::uint64_t product = std::uint64_t{static_cast<std::uint32_t>(m + i)} * frame_word(frames + 4 * i);
        lo += static_cast<std::uint32_t>(product);
        hi += static_cast<std::uint32_t>(product >> 32);
    }
    low = lo;
    high = hi;
}

}  // namespace

std::string md5_hex(const std::array<unsigned char, 16>& md5)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : md5) {
        // High half first: 0x3a gives "3a".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

void start_accuraterip(accuraterip_state& state, bool first_track)
{
    // The tail needs no clearing: finish reads only slots that frames fed since then have filled.
    state.first = first_track;
    state.frames = 0;
    state.low = 0;
    state.high = 0;
}

void feed_accuraterip(accuraterip_state& state, const unsigned char* frames, std::size_t count)
{
    const std::uint64_t first_m = state.frames + 1;
    std::size_t skip = 0;
    // With N for accuraterip_skip_frames, a first track leaves out frames 1 to N - 1 and starts at
    // frame N. A piece that ends earlier is skipped whole.
    if (state.first && first_m < accuraterip_skip_frames)
        skip = static_cast<std::size_t>(std::min<std::uint64_t>(count, accuraterip_skip_frames - first_m));
    weigh_frames(frames + 4 * skip, count - skip, static_cast<std::uint32_t>(first_m + skip), state.low,
                 state.high);
    // Only the frames that can still be among the last few are kept.
    std::size_t keep = std::min<std::size_t>(count, accuraterip_skip_frames);
    const unsigned char* from = frames + 4 * (count - keep);
    std::size_t at = static_cast<std::size_t>((state.frames + count - keep) % accuraterip_skip_frames);
    while (keep > 0) {
        // The tail is a ring, so the copy may run to its end and go on at slot 0, in two pieces at
        // most.
        const std::size_t piece = std::min(keep, accuraterip_skip_frames - at);
        if (machine_little) {
            std::memcpy(&state.tail[at], from, 4 * piece);
        } else {
            for (std::size_t i = 0; i < piece; ++i)
                state.tail[at + i] = frame_word(from + 4 * i);
        }
        from += 4 * piece;
        keep -= piece;
        at = 0;
    }
    // Last, because the frame numbers and ring slots above count from the frames fed before this
    // piece.
    state.frames += count;
}

accuraterip_sums finish_accuraterip(const accuraterip_state& state, bool last_track)
{
    std::uint32_t low = state.low;
    std::uint32_t high = state.high;
    if (last_track) {
        // Take out again the last frames, those the first track's rule let in.
        const std::uint64_t n = state.frames;
        // With 3 frames in all this is 3 - 3 + 1 = 1; with N + 10 it is 11, which leaves the last
        // N.
        const std::uint64_t from = n - std::min<std::uint64_t>(n, accuraterip_skip_frames) + 1;
        for (std::uint64_t m = from; m <= n; ++m) {
            // These frames were never added, so they must not be subtracted.
            if (state.first && m < accuraterip_skip_frames)
                continue;
            const std::uint64_t product =
                std::uint64_t{static_cast<std::uint32_t>(m)} * state.tail[(m - 1) % accuraterip_skip_frames];
            // Unsigned arithmetic wraps, so this undoes the addition exactly.
            low -= static_cast<std::uint32_t>(product);
            high -= static_cast<std::uint32_t>(product >> 32);
        }
    }
    return {low, static_cast<std::uint32_t>(low + high)};
}
