/*
 * Feeds kept values back through detector_advance, one chunk per call, and writes cut numbers as
 * text. The running state lives in the caller's `det`, so the chunks of one replay go through the
 * same `det` in rising order from 0.
 */
#include "silence/kept_text.h"

#include "silence/detect.h"

std::size_t kept_chunks(const kept_values& kept)
{
    return kept.values.size() + (kept.short_last ? 0 : 1);
}

silence_step replay_cut_step(const kept_values& kept, std::size_t chunk, unsigned threshold, unsigned delay,
                             silence_detector& det)
{
    silence_step step;
    const bool has_samples = chunk < kept.values.size();
    // The empty closing chunk has no value to read: it counts as silent and is not shown.
    step.value = has_samples ? kept.values[chunk] : 0;
    step.shown = has_samples;
    step.silent = !has_samples || step.value < threshold;
    const bool at_eof = chunk + 1 == kept_chunks(kept);
    step.line = detector_advance(det, step.silent, has_samples, at_eof, delay);
    return step;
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
