#include "silence/auto_threshold.h"

#include <array>
#include <bit>

namespace {

constexpr int bin_count = 256;
// A gap's noise floor is taken to lie below this value (white noise of an
// RMS near 200). A low mode above it is quiet music: a threshold above that
// mode would cut songs apart.
constexpr unsigned noise_ceiling = 160;
// A mode stands clear when the histogram falls to an eighth of its peak above it.
constexpr std::uint64_t clear_ratio = 8;
// How far above a floor's edge the threshold goes, at most: half an octave.
constexpr int margin_bins = 8;

using histogram = std::array<std::uint64_t, bin_count>;

}  // namespace

int value_bin(unsigned value)
{
    const int octave = std::bit_width(value) - 1;
    // The four bits below the leading one, the leading one kept: 16 to 31.
    const unsigned top = octave >= 4 ? value >> (octave - 4) : value << (4 - octave);
    return 16 * octave + static_cast<int>(top - 16);
}

unsigned bin_floor(int bin)
{
    if (bin <= 0)
        return 1;
    if (bin >= bin_count)
        return 65536;
    const int octave = bin / 16;
    const unsigned top = 16 + static_cast<unsigned>(bin % 16);
    if (octave >= 4)
        return top << (octave - 4);
    // Below 16 an octave holds fewer values than bins: the first value at or above.
    const unsigned step = 1u << (4 - octave);
    return (top + step - 1) / step;
}

unsigned raised_threshold(unsigned threshold)
{
    const unsigned long quarter_up = (5ul * threshold + 3) / 4;
    return static_cast<unsigned>(quarter_up > threshold + 1ul ? quarter_up : threshold + 1ul);
}

// Why not a two-class split (Otsu) of the log values: gaps hold a small share
// of the sectors, so the split lands between loud and quiet songs. The gaps
// show instead as modes at the bottom of a log-scale histogram: white noise
// gives a narrow one (a sector holds 1176 samples), digital zero its own count.
// Zero is silent at any threshold >= 1 and stays out of the histogram. Of the
// modes below the noise ceiling that hold a delay's worth of sectors and stand
// clear of what lies above them, the loudest is taken, so that gaps of several
// noise levels are all found; the threshold goes into the valley above it, near
// its lower side, since fades, decays and quiet passages spread music downward
// while noise stays tight. Fade-outs put a few sectors at every level: the
// histogram is smoothed, and a mode needs a deep valley, not a local bump.
unsigned choose_threshold(const std::vector<std::uint16_t>& values, unsigned delay)
{
    histogram counts{};
    for (const std::uint16_t v : values)
        if (v != 0)
            ++counts[static_cast<std::size_t>(value_bin(v))];
    histogram smooth{};
    constexpr std::uint64_t weights[] = {1, 2, 3, 2, 1};
    for (int b = 0; b < bin_count; ++b)
        for (int k = -2; k <= 2; ++k)
            if (b + k >= 0 && b + k < bin_count)
                smooth[static_cast<std::size_t>(b)] +=
                    weights[k + 2] * counts[static_cast<std::size_t>(b + k)];
    const auto s = [&](int b) { return smooth[static_cast<std::size_t>(b)]; };
    const auto c = [&](int b) { return counts[static_cast<std::size_t>(b)]; };
    const auto mass = [&](int from, int to) {
        std::uint64_t m = 0;
        for (int b = from; b < to; ++b)
            m += c(b);
        return m;
    };

    int chosen = -1;
    for (int p = 0; p < bin_count && bin_floor(p) <= noise_ceiling; ++p) {
        const std::uint64_t peak = s(p);
        if (peak == 0 || (p > 0 && s(p - 1) >= peak) || (p + 1 < bin_count && s(p + 1) > peak))
            continue;
        // Up to the valley, unless higher ground comes first: then p is a shoulder.
        int valley = p + 1;
        while (valley < bin_count && clear_ratio * s(valley) > peak && s(valley) <= peak)
            ++valley;
        if (valley == bin_count || s(valley) > peak)
            continue;
        int low = p;
        while (low > 0 && clear_ratio * s(low - 1) > peak && s(low - 1) <= peak)
            --low;
        int rise = valley;
        while (rise < bin_count && clear_ratio * s(rise) <= peak)
            ++rise;
        if (mass(low, valley) < delay || mass(valley, bin_count) < delay || mass(valley, bin_count) == 0)
            continue;
        const int room = (rise - valley) / 2;
        chosen = valley + (room < margin_bins ? room : margin_bins);
    }
    return chosen < 0 ? 1 : bin_floor(chosen);
}
