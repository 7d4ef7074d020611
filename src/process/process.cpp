#include "process/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/sample_order.h"
#include "process/check.h"
#include "process/fade.h"
#include "process/mono.h"
#include "process/scale.h"
#include "silence/detect.h"

void check_failed(const char* expr, const char* file, int line, const char* function)
{
    std::fprintf(stderr, "tracksaw: %s:%i: %s: Assertion `%s' failed.\n", file, line, function, expr);
    // Messages already printed to standard output should not be lost with the abort.
    std::fflush(stdout);
    std::abort();
}

namespace {

SAMPLE_LOOP_CLONES void exchange_sample_bytes(unsigned char* samples, std::uint32_t count)
{
    // Read in one order, written in the other: an exchange on any machine.
    transform_samples<true, false>(samples, count, [](std::int16_t v) { return std::int32_t{v}; });
}

SAMPLE_LOOP_CLONES void exchange_channels(unsigned char* samples, std::size_t frames)
{
    // Exchanging the two halves of a 32-bit frame moves whole samples, the
    // same on either kind of machine.
    const auto swap_frame = [](unsigned char* p) {
        std::uint32_t frame;
        std::memcpy(&frame, p, 4);
        frame = (frame << 16) | (frame >> 16);
        std::memcpy(p, &frame, 4);
    };
    constexpr std::size_t block = 8;
    std::size_t i = 0;
    for (; i + block <= frames; i += block)
        for (std::size_t j = 0; j < block; ++j)
            swap_frame(samples + 4 * (i + j));
    for (; i < frames; ++i)
        swap_frame(samples + 4 * i);
}

}  // namespace

void swap_sample_bytes(unsigned char* samples, std::uint32_t count)
{
    exchange_sample_bytes(samples, count);
}

void init_process_info(process_info& pinfo, const settings_record& s)
{
    pinfo = process_info{};
    pinfo.host_little = machine_little ? 1 : 0;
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
    PROCESS_CHECK_N_IN(pinfo, 0x3);
    exchange_channels(samples, pinfo.n_in / 4);
}

void to_host_order(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    if ((pinfo.host_little != 0) != (pinfo.in_little != 0))
        swap_sample_bytes(samples, pinfo.n_in / 2);
}

void to_output_order(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    if ((pinfo.host_little != 0) != (pinfo.out_little != 0))
        swap_sample_bytes(samples, pinfo.n_in / 2);
}

void convert_byte_order(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    if ((pinfo.in_little != 0) != (pinfo.out_little != 0))
        swap_sample_bytes(samples, pinfo.n_in / 2);
}

void process_chunk(unsigned char* samples, process_info& pinfo, fade_state& fades,
                   silence_detector& detector)
{
    PROCESS_CHECK_N_IN(pinfo, 0x3);
    pinfo.n_out = pinfo.n_in;

    const bool fading = pinfo.fadein_left != 0 || pinfo.fadeout_left != 0;
    const bool host_section = pinfo.monostereo != 0 || pinfo.silencecuts != 0 || fading;
    // Converting to the output order and from there to the host's is one
    // conversion to the host's: the first pass writes that order at once.
    const int out_order = pinfo.out_little;
    if (host_section)
        pinfo.out_little = pinfo.host_little;
    if (pinfo.iscale != 100)
        scale_int(samples, pinfo);
    else if (pinfo.fscale != 1.0f)
        scale_float(samples, pinfo);
    else
        convert_byte_order(samples, pinfo);
    pinfo.out_little = out_order;

    if (host_section) {
        if (pinfo.monostereo == 3)
            to_mono_and_back(samples, pinfo);
        // The silence modes write what the detector found, not the samples.
        if (pinfo.silencecuts != 0) {
            pinfo.silence = silence_cut_step(samples, pinfo.n_in, pinfo.at_eof != 0, pinfo.silencethresh,
                                             pinfo.silencedelay, detector);
            pinfo.n_out = 0;
        } else if (fading) {
            apply_fades(samples, pinfo, fades);
        }
        to_output_order(samples, pinfo);
    }

    if (pinfo.swapchannels != 0 && pinfo.silencecuts == 0)
        swap_channels(samples, pinfo);
}
