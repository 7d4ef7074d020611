#pragma once

// What the converter's results are held against: sox's own conversion of the
// same file, the listed layouts, and the measures used on both.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/pcm_fixtures.h"

struct coding {
    unsigned tag;
    unsigned bits;
};
inline const coding listed_codings[] = {{1, 8}, {1, 16}, {1, 24}, {1, 32}, {3, 32}, {3, 64}};
inline const unsigned listed_rates[] = {22050, 44100, 48000, 96000, 192000};

inline std::string layout_name(const pcm_fixture& f)
{
    return std::string(f.format_tag == format_tag_float ? "float " : "int ") + std::to_string(f.bits) + " bits, " +
           std::to_string(f.channels) + " ch, " + std::to_string(f.rate) + " Hz";
}

/// 8 and 16 bits at 44100 Hz: the result is the samples themselves.
inline bool is_exact(const pcm_fixture& f)
{
    return f.rate == 44100 && f.format_tag == format_tag_pcm && f.bits <= 16;
}

inline double db(double ratio)
{
    return 20 * std::log10(ratio);
}

/// floor(n * 44100 / rate + 1/2), in integers.
inline std::size_t cd_frames_for(std::size_t n, unsigned rate)
{
    return (2 * n * 44100 + rate) / (2 * static_cast<std::size_t>(rate));
}

/// What sox makes of the same file, as 16-bit little-endian stereo at 44100 Hz,
/// without dither where `no_dither`; "" when it failed.
inline std::string sox_conversion(const scratch_dir& dir, const std::string& wav, bool no_dither)
{
    const std::string in = dir.file("sox_in.wav");
    const std::string out = dir.file("sox.raw");
    write_file(in, wav);
    const std::string command = std::string("sox ") + (no_dither ? "-D " : "") + in +
                                " -b 16 -e signed -t raw -L " + out + " rate -h 44100 channels 2 2>/dev/null";
    if (run_shell(command) != 0)
        return "";
    return read_file(out);
}

inline double rms_difference(const std::vector<int>& a, const std::vector<int>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0;
}
