#include "silence/detect.h"

#include <cstdio>
#include <cstring>

#include "base/sample_order.h"

namespace {

// 32-bit sums over blocks short enough that they cannot overflow vectorise;
// the 64-bit totals hold any count.
template <class Sample>
[[gnu::always_inline]] inline unsigned mean_abs_deviation(std::uint32_t count, Sample sample)
{
    constexpr std::uint32_t block = 32768;
    // Counted down, so that a count near 2^32 cannot wrap the block start.
    const auto blocks = [count](auto&& each) {
        for (std::uint32_t b = 0, left = count; left > 0;) {
            const std::uint32_t n = left < block ? left : block;
            each(b, b + n);
            b += n;
            left -= n;
        }
    };
    std::int64_t sum = 0;
    blocks([&](std::uint32_t from, std::uint32_t to) {
        std::int32_t part = 0;
        for (std::uint32_t i = from; i < to; ++i)
            part += sample(i);
        sum += part;
    });
    // The mean of 16-bit samples is a 16-bit value, each deviation at most 65535.
    const auto mean = static_cast<std::int32_t>(sum / static_cast<std::int64_t>(count));
    std::uint64_t deviation = 0;
    blocks([&](std::uint32_t from, std::uint32_t to) {
        std::uint32_t part = 0;
        for (std::uint32_t i = from; i < to; ++i) {
            const std::int32_t d = sample(i) - mean;
            part += static_cast<std::uint32_t>(d < 0 ? -d : d);
        }
        deviation += part;
    });
    return static_cast<unsigned>(deviation / count);
}

SAMPLE_LOOP_CLONES unsigned deviation_of_samples(const std::int16_t* samples, std::uint32_t count)
{
    return mean_abs_deviation(count, [samples](std::uint32_t i) { return std::int32_t{samples[i]}; });
}

// The buffer is bytes: each sample is copied out, which needs no alignment.
SAMPLE_LOOP_CLONES unsigned deviation_of_bytes(const unsigned char* buffer, std::uint32_t count)
{
    return mean_abs_deviation(count, [buffer](std::uint32_t i) {
        std::int16_t v;
        std::memcpy(&v, buffer + 2 * static_cast<std::size_t>(i), 2);
        return std::int32_t{v};
    });
}

}  // namespace

unsigned silence_value(const std::int16_t* samples, std::uint32_t count)
{
    if (count == 0)
        return 0;
    return deviation_of_samples(samples, count);
}

int silence_test(unsigned char* buffer, const process_info& pinfo)
{
    const std::uint32_t count = pinfo.n_in / 2;
    // The buffer is bytes: each sample is copied out, which needs no alignment.
    const auto sample = [buffer](std::uint32_t i) {
        std::int16_t v;
        std::memcpy(&v, buffer + 2 * static_cast<std::size_t>(i), 2);
        return std::int64_t{v};
    };
    int silent = 1;
    if (count == 0) {
        silent = 1;
    } else if (pinfo.silencethresh == 0) {
        for (std::uint32_t i = 0; i < count && silent; ++i)
            if (sample(i) != 0)
                silent = 0;
    } else {
        const unsigned value = deviation_of_bytes(buffer, count);
        silent = value < pinfo.silencethresh ? 1 : 0;
        if (pinfo.verbose) {
            std::snprintf(reinterpret_cast<char*>(buffer), 16, "S%hu ", static_cast<unsigned short>(value));
            return silent;
        }
    }
    buffer[0] = '\0';
    return silent;
}

void silence_cut_step(unsigned char* buffer, process_info& pinfo, silence_detector& det)
{
    const bool silent = silence_test(buffer, pinfo) != 0;
    char* text = reinterpret_cast<char*>(buffer);
    std::size_t length = std::strlen(text);
    const std::uint64_t delay = pinfo.silencedelay;
    const auto append_line = [&](std::uint64_t start, std::uint64_t end) {
        length += static_cast<std::size_t>(std::snprintf(text + length, 64, "%ldC %ldC\n",
                                                         static_cast<long>(start), static_cast<long>(end)));
    };

    if (!silent) {
        if (!det.in_sound) {
            const std::uint64_t back = det.silent_run < delay ? det.silent_run : delay;
            det.sound_start = det.sector_no - back;
            // Intervals may touch but never overlap.
            if (det.sound_start < det.earliest_start)
                det.sound_start = det.earliest_start;
            det.in_sound = 1;
        }
        det.silent_run = 0;
    } else if (pinfo.n_in / 2 > 0) {
        ++det.silent_run;
        // Equality, so a long silence closes the interval once, on its delay-th sector.
        if (det.silent_run == delay && det.in_sound) {
            append_line(det.sound_start, det.sector_no + 1);
            det.earliest_start = det.sector_no + 1;
            det.in_sound = 0;
        }
    }
    // The flagged chunk itself stays outside: normally it is the empty read.
    if (pinfo.at_eof && det.in_sound)
        append_line(det.sound_start, det.sector_no);
    ++det.sector_no;
    pinfo.n_out = static_cast<std::uint32_t>(length);
}
