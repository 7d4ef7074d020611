#include "silence/detect.h"

#include <cstdio>
#include <cstring>

unsigned silence_value(const std::int16_t* samples, std::uint32_t count)
{
    if (count == 0)
        return 0;
    std::int32_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        sum += samples[i];
    const std::int32_t mean = sum / static_cast<std::int32_t>(count);
    std::uint32_t deviation = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t d = samples[i] - mean;
        deviation += static_cast<std::uint32_t>(d < 0 ? -d : d);
    }
    return deviation / count;
}

int silence_test(unsigned char* buffer, const process_info& pinfo)
{
    const std::uint32_t count = pinfo.n_in / 2;
    if (count == 0) {
        buffer[0] = '\0';
        return 1;
    }
    // Aligned copy: the buffer is bytes, the arithmetic wants 16-bit values.
    std::int16_t samples[1176];
    std::memcpy(samples, buffer, count * 2);
    if (pinfo.silencethresh == 0) {
        buffer[0] = '\0';
        for (std::uint32_t i = 0; i < count; ++i)
            if (samples[i] != 0)
                return 0;
        return 1;
    }
    const unsigned value = silence_value(samples, count);
    buffer[0] = '\0';
    if (pinfo.verbose)
        std::snprintf(reinterpret_cast<char*>(buffer), 16, "S%hu ", static_cast<unsigned short>(value));
    return value < pinfo.silencethresh ? 1 : 0;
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
            if (det.sound_start < det.earliest_start)
                det.sound_start = det.earliest_start;
            det.in_sound = 1;
        }
        det.silent_run = 0;
    } else if (pinfo.n_in / 2 > 0) {
        ++det.silent_run;
        if (det.silent_run == delay && det.in_sound) {
            append_line(det.sound_start, det.sector_no + 1);
            det.earliest_start = det.sector_no + 1;
            det.in_sound = 0;
        }
    }
    if (pinfo.at_eof && det.in_sound)
        append_line(det.sound_start, det.sector_no);
    ++det.sector_no;
    pinfo.n_out = static_cast<std::uint32_t>(length);
}
