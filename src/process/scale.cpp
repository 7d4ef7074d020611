#include "process/scale.h"

#include "process/check.h"
#include "process/sample_order.h"

namespace {

// Reading each sample in the input order and writing it in the output order
// is the byte-order conversion: each of the four order combinations gets its
// own loop, chosen once per chunk, with no test of byte order in its body.
template <typename Scale>
void scale_chunk(unsigned char* samples, const process_info& pinfo, Scale scale)
{
    const std::uint32_t count = pinfo.n_in / 2;
    const bool in_little = pinfo.in_little != 0;
    const bool out_little = pinfo.out_little != 0;
    if (in_little && out_little)
        transform_samples<true, true>(samples, count, scale);
    else if (in_little)
        transform_samples<true, false>(samples, count, scale);
    else if (out_little)
        transform_samples<false, true>(samples, count, scale);
    else
        transform_samples<false, false>(samples, count, scale);
}

}  // namespace

void scale_int(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    const std::int32_t percent = pinfo.iscale;
    scale_chunk(samples, pinfo, [percent](std::int16_t v) {
        // Both factors are 16-bit, so the product fits; the division
        // truncates toward zero.
        const std::int32_t q = std::int32_t{v} * percent / 100;
        return q > 32767 ? 32767 : q < -32768 ? -32768 : q;
    });
}

void scale_float(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    // The factor keeps its single precision; in double the product is exact.
    const double factor = pinfo.fscale;
    scale_chunk(samples, pinfo, [factor](std::int16_t v) {
        double x = static_cast<double>(v) * factor;
        // Saturating before the conversion gives the same result as after it
        // and leaves no factor a conversion out of range (a NaN gives 32767).
        x = x < 32767.0 ? x : 32767.0;
        x = x > -32768.0 ? x : -32768.0;
        return static_cast<std::int32_t>(x);  // truncates toward zero
    });
}
