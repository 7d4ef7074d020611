#pragma once

// Inputs for the runs of many inputs: samples that differ from input to
// input, wav files with their tags, and what shntool makes of them.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace join_fixtures {

constexpr long sector = 2352;

/// `bytes` (a multiple of 4) of little-endian samples, a pattern of its own
/// for each `seed`, so that inputs out of order or cut in the wrong place show.
inline std::string distinct_pcm(long bytes, int seed)
{
    std::vector<int> samples;
    for (long i = 0; i < bytes / 2; ++i)
        samples.push_back(static_cast<int>((i * 31 + seed * 7919) % 65536) - 32768);
    return samples_le(samples);
}

/// A wav file of `data` with a LIST INFO chunk of a title (INAM) and a
/// performer (IART), where they are not empty, before its data.
inline std::string tagged_wav(const std::string& data, const std::string& title, const std::string& performer)
{
    std::string info = "INFO";
    if (!title.empty())
        info += riff_chunk("INAM", title + '\0');
    if (!performer.empty())
        info += riff_chunk("IART", performer + '\0');
    const std::string fmt = wav_header44(0).substr(12, 24);
    const std::string body = "WAVE" + fmt + riff_chunk("LIST", info) + "data" +
                             le32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

/// "M:SS:FF" or "MM:SS:FF" as sectors.
inline long msf_sectors(const std::string& text)
{
    int m = 0;
    int s = 0;
    int f = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &m, &s, &f) != 3)
        return -1;
    return (m * 60L + s) * 75 + f;
}

/// The INDEX 01 times of a cue sheet's text, in sectors.
inline std::vector<long> index01_sectors(const std::string& sheet)
{
    std::vector<long> out;
    std::istringstream in(sheet);
    std::string word;
    while (in >> word)
        if (word == "INDEX") {
            std::string number;
            std::string time;
            in >> number >> time;
            if (number == "01")
                out.push_back(msf_sectors(time));
        }
    return out;
}

/// The samples of a wav file this program or shntool wrote: all after the
/// canonical header.
inline std::string wav_data(const std::string& path)
{
    const std::string file = read_file(path);
    return file.size() < 44 ? std::string() : file.substr(44);
}

}  // namespace join_fixtures
