#include "silence/detect.h"

#include <cstdio>
#include <cstring>

namespace {

// 64-bit sums give the same results as 32-bit ones for a sector's 1176
// samples and cannot overflow for any count.
template <class Sample>
unsigned mean_abs_deviation(std::uint32_t count, Sample sample)
{
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        sum += sample(i);
    const std::int64_t mean = sum / static_cast<std::int64_t>(count);
    std::uint64_t deviation = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int64_t d = sample(i) - mean;
        deviation += static_cast<std::uint64_t>(d < 0 ? -d : d);
    }
    return static_cast<unsigned>(deviation / count);
}

}  // namespace

unsigned silence_value(const std::int16_t* samples, std::uint32_t count)
{
    if (count == 0)
        return 0;
    return mean_abs_deviation(count, [samples](std::uint32_t i) { return std::int64_t{samples[i]}; });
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
        const unsigned value = mean_abs_deviation(count, sample);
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
