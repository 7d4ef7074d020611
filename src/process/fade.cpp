#include "process/fade.h"

#include <cstring>

#include "process/check.h"

namespace {

double chunk_gain(process_info& pinfo, fade_state& fades)
{
    const bool in = fades.fadein_total != 0;
    const bool out = fades.fadeout_total != 0;
    double gain = 1.0;
    if (in)
        gain *= static_cast<double>(fades.fadein_total - pinfo.fadein_left) /
                static_cast<double>(fades.fadein_total);
    if (out)
        gain *= static_cast<double>(pinfo.fadeout_left) / static_cast<double>(fades.fadeout_total);
    if (in && --pinfo.fadein_left == 0)
        fades.fadein_total = 0;
    if (out && --pinfo.fadeout_left == 0)
        fades.fadeout_total = 0;
    return gain;
}

}  // namespace

void apply_fades(unsigned char* samples, process_info& pinfo, fade_state& fades)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x1) == 0);
    if (fades.fadein_total == 0 && pinfo.fadein_left != 0)
        fades.fadein_total = pinfo.fadein_left + 1;
    if (fades.fadeout_total == 0 && pinfo.fadeout_left != 0)
        fades.fadeout_total = pinfo.fadeout_left + 1;
    if (fades.fadein_total == 0 && fades.fadeout_total == 0)
        return;
    const double gain = chunk_gain(pinfo, fades);
    for (std::uint32_t i = 0; i + 2 <= pinfo.n_in; i += 2) {
        std::int16_t v;
        std::memcpy(&v, samples + i, 2);
        v = static_cast<std::int16_t>(static_cast<double>(v) * gain);
        std::memcpy(samples + i, &v, 2);
    }
}
