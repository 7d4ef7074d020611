#include "process/process.h"

#include <cstdio>
#include <cstdlib>

#include "cli/settings.h"
#include "process/check.h"
#include "process/fade.h"
#include "process/mono.h"
#include "process/scale.h"
#include "run/run_state.h"
#include "silence/detect.h"

void check_failed(const char* expr, const char* file, int line, const char* function)
{
    std::fflush(stdout);
    std::fprintf(stderr, "tracksaw: %s:%i: %s: Assertion `%s' failed.\n", file, line, function, expr);
    std::abort();
}

void swap_sample_bytes(unsigned char* samples, std::uint32_t count)
{
    // Plain byte moves on a byte array: the compiler vectorises this loop.
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char low = samples[2 * i];
        samples[2 * i] = samples[2 * i + 1];
        samples[2 * i + 1] = low;
    }
}

void init_process_info(process_info& pinfo, const settings_record& s, int host_little)
{
    pinfo = process_info{};
    pinfo.host_little = host_little;
    pinfo.in_little = s.in_little;
    pinfo.out_little = s.out_little;
    pinfo.iscale = static_cast<std::int16_t>(s.iscale);
    pinfo.fscale = s.fscale;
    pinfo.swapchannels = s.swapchannels;
    pinfo.monostereo = s.monostereo ? 3 : 0;
    pinfo.silencecuts = s.silencecuts;
    pinfo.silencethresh = static_cast<std::uint16_t>(s.silencethresh);
    pinfo.silencedelay = static_cast<std::uint16_t>(s.silencedelay);
    pinfo.verbose = s.verbose;
}

void swap_channels(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x3) == 0);
    for (std::uint32_t i = 0; i + 4 <= pinfo.n_in; i += 4) {
        const unsigned char l0 = samples[i];
        const unsigned char l1 = samples[i + 1];
        samples[i] = samples[i + 2];
        samples[i + 1] = samples[i + 3];
        samples[i + 2] = l0;
        samples[i + 3] = l1;
    }
}

void to_host_order(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x1) == 0);
    if (pinfo.host_little != pinfo.in_little)
        swap_sample_bytes(samples, pinfo.n_in / 2);
}

void to_output_order(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x1) == 0);
    if (pinfo.host_little != pinfo.out_little)
        swap_sample_bytes(samples, pinfo.n_in / 2);
}

void convert_byte_order(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x1) == 0);
    if ((pinfo.in_little != 0) != (pinfo.out_little != 0))
        swap_sample_bytes(samples, pinfo.n_in / 2);
}

void process_chunk(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x3) == 0);
    pinfo.n_out = pinfo.n_in;

    if (pinfo.iscale != 100)
        scale_int(samples, pinfo);
    else if (pinfo.fscale != 1.0f)
        scale_float(samples, pinfo);
    else
        convert_byte_order(samples, pinfo);

    const bool fading = pinfo.fadein_left != 0 || pinfo.fadeout_left != 0;
    if (pinfo.monostereo != 0 || pinfo.silencecuts != 0 || fading) {
        const int entry_order = pinfo.in_little;
        pinfo.in_little = pinfo.out_little;
        to_host_order(samples, pinfo);
        if (pinfo.monostereo == 3)
            to_mono_and_back(samples, pinfo);
        if (pinfo.silencecuts != 0)
            silence_cut_step(samples, pinfo, rs.detector);
        // Under silence detection the buffer holds text, which fades would corrupt.
        else if (fading)
            apply_fades(samples, pinfo, rs.fades);
        to_output_order(samples, pinfo);
        pinfo.in_little = entry_order;
    }

    if (pinfo.swapchannels != 0 && pinfo.silencecuts == 0)
        swap_channels(samples, pinfo);
}
