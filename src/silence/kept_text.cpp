#include "silence/kept_text.h"

#include <cstdio>

#include "silence/detect.h"

std::size_t kept_chunks(const kept_values& kept)
{
    return kept.values.size() + (kept.short_last ? 0 : 1);
}

void replay_cut_step(const kept_values& kept, std::size_t chunk, unsigned threshold, unsigned delay,
                     int verbose, silence_detector& det, std::string& text)
{
    text.clear();
    const bool has_samples = chunk < kept.values.size();
    const unsigned value = has_samples ? kept.values[chunk] : 0;
    char item[96];
    if (verbose && has_samples) {
        std::snprintf(item, sizeof item, "S%hu ", static_cast<unsigned short>(value));
        text += item;
    }
    const bool at_eof = chunk + 1 == kept_chunks(kept);
    const detector_line line = detector_advance(det, !has_samples || value < threshold, has_samples, at_eof, delay);
    if (append_detector_line(item, line) > 0)
        text += item;
}

std::string cut_numbers_line(const std::vector<std::uint64_t>& cuts)
{
    std::string line;
    for (const std::uint64_t c : cuts) {
        if (!line.empty())
            line += ' ';
        line += std::to_string(c);
        line += 'C';
    }
    line += '\n';
    return line;
}
