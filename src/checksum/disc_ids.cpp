/*
 * Computes the numbers under which AccurateRip and CDDB look a disc up, and formats them as text.
 * One pass over the track starts feeds both AccurateRip sums and CDDB's digit sum; the lead-out
 * then enters the sums as if it were one more track start.
 */
#include "checksum/disc_ids.h"

#include <algorithm>
#include <cstdio>

#include "base/cd.h"

namespace {

// The two seconds of lead-in before a disc's first sector count in CDDB's times.
constexpr long lead_in_sectors = 2 * sectors_per_second;

// Rounds down, so sectors 0 to 74 all give second 2.
long whole_seconds(long sector)
{
    return (sector + lead_in_sectors) / sectors_per_second;
}

// The decimal digits added up: 125 gives 5 + 2 + 1 = 8, and 0 gives 0.
long digit_sum(long n)
{
    long sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

}  // namespace

disc_ids make_disc_ids(const std::vector<long>& starts, long leadout)
{
    disc_ids ids;
    ids.tracks = static_cast<long>(starts.size());
    long digits = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const auto start = static_cast<std::uint32_t>(starts[i]);
        ids.accuraterip1 += start;
        // A start of 0 counts as 1, or a track at sector 0 would add nothing. The product wraps at
        // 32 bits.
        ids.accuraterip2 += std::max<std::uint32_t>(start, 1) * static_cast<std::uint32_t>(i + 1);
        digits += digit_sum(whole_seconds(starts[i]));
    }
    const auto end = static_cast<std::uint32_t>(leadout);
    ids.accuraterip1 += end;
    ids.accuraterip2 += end * static_cast<std::uint32_t>(ids.tracks + 1);
    // Both times contain the lead-in, which cancels out, but each is rounded down on its own
    // before the subtraction.
    const long length = whole_seconds(leadout) - (starts.empty() ? 0 : whole_seconds(starts.front()));
    // Top byte the digit sum modulo 255, then 16 bits of length, then the track count. One track
    // from 0 with its lead-out at 15000 has digit sum 2 and length 202 - 2 = 200, which gives
    // 0200c801.
    ids.cddb = static_cast<std::uint32_t>(digits % 255) << 24 | static_cast<std::uint32_t>(length) << 8 |
               static_cast<std::uint32_t>(ids.tracks);
    return ids;
}

std::string disc_id_lines(const disc_ids& ids)
{
    char text[128];
    std::snprintf(text, sizeof text, "AccurateRip ID:    %03li-%08x-%08x-%08x\nCDDB disc ID:      %08x\n",
                  ids.tracks, ids.accuraterip1, ids.accuraterip2, ids.cddb, ids.cddb);
    return text;
}
