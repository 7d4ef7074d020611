#include "silence/detect.h"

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

// Sum of |x[i] - x[i - 2]|, each sample against the one a frame before it.
template <class Sample>
[[gnu::always_inline]] inline std::uint64_t frame_steps(std::uint32_t count, Sample sample)
{
    constexpr std::uint32_t block = 32768;
    std::uint64_t steps = 0;
    for (std::uint32_t from = 2; from < count;) {
        const std::uint32_t to = count - from < block ? count : from + block;
        std::uint32_t part = 0;
        for (std::uint32_t i = from; i < to; ++i) {
            const std::int32_t d = sample(i) - sample(i - 2);
            part += static_cast<std::uint32_t>(d < 0 ? -d : d);
        }
        steps += part;
        from = to;
    }
    return steps;
}

bool noise_like(std::uint32_t count, unsigned value, std::uint64_t steps)
{
    return value <= noise_ceiling && count > 2 && 10 * steps >= 3ull * value * (count - 2);
}

SAMPLE_LOOP_CLONES std::uint64_t frame_steps_of_bytes(const unsigned char* buffer, std::uint32_t count)
{
    return frame_steps(count, [buffer](std::uint32_t i) {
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

bool sounds_like_noise(const std::int16_t* samples, std::uint32_t count, unsigned value)
{
    if (value > noise_ceiling)
        return false;
    return noise_like(count, value, frame_steps(count, [samples](std::uint32_t i) { return std::int32_t{samples[i]}; }));
}

namespace {

// The chunk's value, 0 for an empty chunk; `silent` as the threshold has it.
// At threshold 0 the value is not needed and not computed, unless `want_value`.
unsigned classify(const unsigned char* buffer, std::uint32_t bytes, unsigned threshold, bool want_value,
                  bool& silent)
{
    const std::uint32_t count = bytes / 2;
    silent = true;
    if (count == 0)
        return 0;
    if (threshold == 0) {
        // The buffer is bytes: each sample is copied out, which needs no alignment.
        for (std::uint32_t i = 0; i < count && silent; ++i) {
            std::int16_t v;
            std::memcpy(&v, buffer + 2 * static_cast<std::size_t>(i), 2);
            silent = v == 0;
        }
        return want_value ? deviation_of_bytes(buffer, count) : 0;
    }
    const unsigned value = deviation_of_bytes(buffer, count);
    silent = value < threshold;
    return value;
}

void keep_value(silence_detector& det, const unsigned char* buffer, std::uint32_t bytes, unsigned value,
                bool silent, bool at_eof)
{
    const std::uint32_t count = bytes / 2;
    // Asked of quiet chunks alone, so that the cost stays in the gaps.
    det.kept.noisy.push_back(value <= noise_ceiling && noise_like(count, value, frame_steps_of_bytes(buffer, count)));
    if (det.zero_apart && value == 0 && !silent)
        value = 1;
    det.kept.values.push_back(static_cast<std::uint16_t>(value));
    det.kept.short_last = at_eof;
}

}  // namespace

silence_step silence_test(const unsigned char* samples, std::uint32_t bytes, unsigned threshold)
{
    silence_step step;
    step.value = classify(samples, bytes, threshold, false, step.silent);
    step.shown = threshold != 0 && bytes / 2 > 0;
    return step;
}

detector_line detector_advance(silence_detector& det, bool silent, bool has_samples, bool at_eof,
                               std::uint64_t delay)
{
    detector_line line;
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
    } else if (has_samples) {
        ++det.silent_run;
        // Equality, so a long silence closes the interval once, on its delay-th sector.
        if (det.silent_run == delay && det.in_sound) {
            line = {true, det.sound_start, det.sector_no + 1};
            det.earliest_start = det.sector_no + 1;
            det.in_sound = 0;
        }
    }
    // The flagged chunk itself stays outside: normally it is the empty read.
    if (at_eof && det.in_sound) {
        line = {true, det.sound_start, det.sector_no};
        det.in_sound = 0;
    }
    ++det.sector_no;
    return line;
}

silence_step silence_cut_step(const unsigned char* samples, std::uint32_t bytes, bool at_eof, unsigned threshold,
                              unsigned delay, silence_detector& det)
{
    const bool has_samples = bytes / 2 > 0;
    silence_step step;
    if (det.defer) {
        // What the chunks show comes from the kept values once the input has ended.
        const unsigned value = classify(samples, bytes, threshold, true, step.silent);
        if (has_samples)
            keep_value(det, samples, bytes, value, step.silent, at_eof);
        ++det.sector_no;
        return step;
    }
    if (det.keep) {
        step.value = classify(samples, bytes, threshold, true, step.silent);
        if (has_samples)
            keep_value(det, samples, bytes, step.value, step.silent, at_eof);
        step.shown = threshold != 0 && has_samples;
    } else {
        step = silence_test(samples, bytes, threshold);
    }
    step.line = detector_advance(det, step.silent, has_samples, at_eof, delay);
    return step;
}
