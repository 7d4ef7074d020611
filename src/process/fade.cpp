#include "process/fade.h"

#include "base/sample_order.h"
#include "process/check.h"

namespace {

// The gain of this chunk from the counters before they count down; counts
// them down and ends a fade whose counter reaches 0.
double chunk_gain(process_info& pinfo, fade_state& fades)
{
    const bool in = fades.fadein_total != 0;
    const bool out = fades.fadeout_total != 0;
    const double in_gain = in ? static_cast<double>(fades.fadein_total - pinfo.fadein_left) /
                                    static_cast<double>(fades.fadein_total)
                              : 1.0;
    const double out_gain =
        out ? static_cast<double>(pinfo.fadeout_left) / static_cast<double>(fades.fadeout_total) : 1.0;
    if (in && --pinfo.fadein_left == 0)
        fades.fadein_total = 0;
    if (out && --pinfo.fadeout_left == 0)
        fades.fadeout_total = 0;
    return in_gain * out_gain;
}

template <bool Little>
[[gnu::always_inline]] inline void scale_by(unsigned char* samples, std::uint32_t count, double gain)
{
    // The gain lies strictly between 0 and 1, so the product always fits;
    // the conversion truncates toward zero.
    transform_samples<Little, Little>(samples, count,
                                      [gain](std::int16_t v) { return static_cast<std::int32_t>(v * gain); });
}

SAMPLE_LOOP_CLONES void fade_chunk(unsigned char* samples, std::uint32_t count, double gain, bool little)
{
    if (little)
        scale_by<true>(samples, count, gain);
    else
        scale_by<false>(samples, count, gain);
}

}  // namespace

void apply_fades(unsigned char* samples, process_info& pinfo, fade_state& fades)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    // A fade re-armed before it ended (a track shorter than its fade-in) keeps
    // its total, so it starts over from the first step.
    if (fades.fadein_total == 0 && pinfo.fadein_left != 0)
        fades.fadein_total = pinfo.fadein_left + 1;
    if (fades.fadeout_total == 0 && pinfo.fadeout_left != 0)
        fades.fadeout_total = pinfo.fadeout_left + 1;
    if (fades.fadein_total == 0 && fades.fadeout_total == 0)
        return;
    const double gain = chunk_gain(pinfo, fades);
    fade_chunk(samples, pinfo.n_in / 2, gain, pinfo.host_little != 0);
}
