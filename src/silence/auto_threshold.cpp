#include "silence/auto_threshold.h"

#include <algorithm>
#include <cmath>

#include "silence/detect.h"

// The method. The gaps of a record hold its surface: noise, rumble and
// crackle that go on under everything, the music included, so the side is
// never quieter than that for long. The floor is therefore looked for where
// the values rest: windows of a delay's worth of sectors (a shorter stretch
// cannot make a gap) whose values stay within a band of 9 dB. Decaying notes,
// drum hits and fades move through every window they touch, so they rest
// nowhere; quiet passages and held notes do rest, but above the noise
// ceiling. It is the order of the values that counts, not their shares: a
// histogram of them all sees a long quiet passage, or a side that is mostly
// music, as the place to cut.
//
// The lowest level that windows rest on, digital silence aside, is the noise
// floor. A louder level counts as a floor too where it rests as tightly as
// plain noise does (2 dB) and sounds like noise, its samples changing from
// frame to frame as noise's do: gaps of another noise level, as an album put
// together from several sources has them. The notes of a quiet passage
// change slowly, however steady their level, so they are no second floor. The threshold goes above the
// loudest floor by the spread of that floor's sectors (its rumble and
// crackle, to the 95th percentile) plus 3 dB, at least 4 dB above its middle
// and at most 7 dB, which leaves music that stands 10 dB above the floor
// sounding. A louder click inside a gap is short, and the track planner
// takes short sounds between gaps for part of the gap.

namespace {

// Digital silence and the noise of a converter before the needle drops: a
// floor only where there is no other.
constexpr unsigned digital_silence = 3;
// A window holds its level when the medians of its halves lie within 3.5 dB:
// a surface wanders 2.5 dB at most so, while the last half second of a fade
// passes that in a fifth of a second.
constexpr double level_hold_ratio = 1.4962;  // 3.5 dB
// The shortest window, for delays too short to judge a spread by.
constexpr std::size_t least_window = 16;
// A window rests when its 90th percentile stays within 9 dB of its 10th, or
// a few steps of the value near zero. Pink noise with rumble and crackle
// spreads 3 to 7 dB so; a note that decays 30 dB spreads 12 or more.
constexpr double resting_ratio = 2.8184;  // 9 dB
constexpr unsigned resting_steps = 3;
// Plain noise: white noise spreads well under 1 dB, and a step of the value
// at the low end.
constexpr double tight_ratio = 1.2589;  // 2 dB
constexpr unsigned tight_steps = 2;
// Windows within 4 dB of each other rest on the same floor.
constexpr double same_floor_ratio = 1.5849;
constexpr double spread_margin_db = 3;
constexpr double least_margin_db = 4;
constexpr double most_margin_db = 7;

struct resting_window {
    std::size_t first = 0;
    unsigned middle = 0;  // the median value
    /// As tight as plain noise, and three quarters of it sounds like noise.
    bool plain_noise = false;
};

double ratio_db(double a, double b)
{
    return 20.0 * std::log10(a / b);
}

bool within(unsigned low, unsigned high, double ratio, unsigned steps)
{
    return high <= std::max(low * ratio, static_cast<double>(low + steps));
}

// The median of `count` values from `first`, in `scratch`.
unsigned median_of(const std::vector<std::uint16_t>& values, std::size_t first, std::size_t count,
                   std::vector<std::uint16_t>& scratch)
{
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(first), count, scratch.begin());
    const auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(scratch.begin(), mid, scratch.begin() + static_cast<std::ptrdiff_t>(count));
    return *mid;
}

// The window's halves have medians within level_hold_ratio (or a step) of each other.
bool holds_level(const std::vector<std::uint16_t>& values, std::size_t first, std::size_t width,
                 std::vector<std::uint16_t>& scratch)
{
    const std::size_t front = width / 2;
    const unsigned a = median_of(values, first, front, scratch);
    const unsigned b = median_of(values, first + front, width - front, scratch);
    return within(std::min(a, b), std::max(a, b), level_hold_ratio, 1);
}

// The windows of `width` sectors that rest under the ceiling, in order. They
// start every quarter width, and the last ends with the input.
std::vector<resting_window> resting_windows(const kept_values& kept, std::size_t width)
{
    const std::vector<std::uint16_t>& values = kept.values;
    const bool flagged = kept.noisy.size() == values.size();
    std::vector<resting_window> found;
    std::vector<std::uint16_t> w(width);
    std::vector<std::uint16_t> half(width - width / 2);
    const std::size_t step = std::max<std::size_t>(1, width / 4);
    const std::size_t last = values.size() - width;
    // How many of the window's values lie under the ceiling, kept as it slides:
    // where fewer than half do, its median is above it, and nothing else is asked.
    std::size_t under = 0;
    std::size_t counted_to = 0;
    std::size_t counted_from = 0;
    for (std::size_t first = 0;; first = std::min(first + step, last)) {
        for (; counted_from < first; ++counted_from)
            under -= values[counted_from] <= noise_ceiling ? 1 : 0;
        for (; counted_to < first + width; ++counted_to)
            under += values[counted_to] <= noise_ceiling ? 1 : 0;
        if (under <= width / 2) {
            if (first == last)
                break;
            continue;
        }
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(first), width, w.begin());
        const auto at = [&](std::size_t k) { return w.begin() + static_cast<std::ptrdiff_t>(k); };
        const std::size_t k10 = width / 10;
        const std::size_t k50 = width / 2;
        const std::size_t k90 = width * 9 / 10;
        std::nth_element(w.begin(), at(k50), w.end());
        std::nth_element(w.begin(), at(k10), at(k50));
        std::nth_element(at(k50), at(k90), w.end());
        const unsigned low = w[k10];
        const unsigned high = w[k90];
        if (w[k50] <= noise_ceiling && within(low, high, resting_ratio, resting_steps) &&
            holds_level(values, first, width, half)) {
            std::size_t noisy = 0;
            for (std::size_t s = first; flagged && s < first + width; ++s)
                noisy += kept.noisy[s] ? 1 : 0;
            found.push_back({first, w[k50], within(low, high, tight_ratio, tight_steps) && 4 * noisy >= 3 * width});
        }
        if (first == last)
            break;
    }
    return found;
}

// The windows whose medians lie from `low` to `high`: those of one floor.
std::vector<resting_window> on_floor(const std::vector<resting_window>& windows, double low, double high)
{
    std::vector<resting_window> floor;
    for (const resting_window& r : windows)
        if (r.middle >= low && r.middle <= high)
            floor.push_back(r);
    return floor;
}

unsigned median_middle(std::vector<resting_window> floor)
{
    const auto mid = floor.begin() + static_cast<std::ptrdiff_t>(floor.size() / 2);
    std::nth_element(floor.begin(), mid, floor.end(),
                     [](const resting_window& a, const resting_window& b) { return a.middle < b.middle; });
    return mid->middle;
}

// The 95th percentile of the values of a floor's windows, each sector once.
unsigned upper_spread(const std::vector<std::uint16_t>& values, const std::vector<resting_window>& floor,
                      std::size_t width)
{
    std::vector<std::uint16_t> sectors;
    std::size_t counted = 0;
    for (const resting_window& r : floor) {
        for (std::size_t s = std::max(counted, r.first); s < r.first + width; ++s)
            sectors.push_back(values[s]);
        counted = r.first + width;
    }
    const auto at = sectors.begin() + static_cast<std::ptrdiff_t>(sectors.size() * 95 / 100);
    std::nth_element(sectors.begin(), at, sectors.end());
    return *at;
}

}  // namespace

floor_estimate estimate_floor(const kept_values& kept, unsigned delay)
{
    floor_estimate e;
    const std::vector<std::uint16_t>& values = kept.values;
    const std::size_t width = std::max<std::size_t>(delay, least_window);
    if (values.size() < width)
        return e;
    const std::vector<resting_window> windows = resting_windows(kept, width);
    if (windows.empty())
        return e;
    e.found = true;
    // The noise floor, or digital silence where the input rests on nothing else.
    unsigned lowest = noise_ceiling + 1;
    unsigned quietest = noise_ceiling + 1;
    for (const resting_window& r : windows) {
        quietest = std::min(quietest, r.middle);
        if (r.middle > digital_silence)
            lowest = std::min(lowest, r.middle);
    }
    const bool noise = lowest <= noise_ceiling;
    const unsigned base = noise ? lowest : quietest;
    const std::vector<resting_window> noise_floor = on_floor(windows, base, base * same_floor_ratio);
    e.floor = noise ? median_middle(noise_floor) : 0;
    unsigned loudest = 0;
    for (const resting_window& r : noise_floor)
        loudest = std::max(loudest, r.middle);
    for (const resting_window& r : windows)
        if (r.plain_noise && r.middle > base * same_floor_ratio)
            loudest = std::max(loudest, r.middle);
    if (loudest == 0)
        return e;  // digital zero alone: only zero is silent
    const std::vector<resting_window> top = on_floor(windows, loudest / same_floor_ratio, loudest);
    e.top_floor = median_middle(top);
    const unsigned spread = upper_spread(values, top, width);
    const double margin =
        std::clamp(ratio_db(std::max(spread, e.top_floor), e.top_floor) + spread_margin_db, least_margin_db,
                   most_margin_db);
    const long t = std::lround(e.top_floor * std::pow(10.0, margin / 20.0));
    e.threshold = static_cast<unsigned>(std::max<long>(t, e.top_floor + 1l));
    return e;
}

unsigned choose_threshold(const kept_values& kept, unsigned delay)
{
    return estimate_floor(kept, delay).threshold;
}
