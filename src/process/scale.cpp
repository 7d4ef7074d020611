#include "process/scale.h"

#include "base/sample_order.h"
#include "process/check.h"

namespace {

// Reading each sample in the input order and writing it in the output order
// is the byte-order conversion: each of the four order combinations gets its
// own loop, chosen once per chunk, with no test of byte order in its body.
template <typename Scale>
[[gnu::always_inline]] inline void scale_chunk(unsigned char* samples, const process_info& pinfo, Scale scale)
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

SAMPLE_LOOP_CLONES void scale_int_chunk(unsigned char* samples, const process_info& pinfo)
{
    const std::int32_t percent = pinfo.iscale;
    scale_chunk(samples, pinfo, [percent](std::int16_t v) {
        // Both factors are 16-bit, so the product fits; the division
        // truncates toward zero.
        const std::int32_t q = std::int32_t{v} * percent / 100;
        return q > 32767 ? 32767 : q < -32768 ? -32768 : q;
    });
}

SAMPLE_LOOP_CLONES void scale_float_chunk(unsigned char* samples, const process_info& pinfo)
{
    // The factor keeps its single precision; in double the product is exact.
    // Beyond 40000 every sample but 0 saturates anyway; the limit keeps each
    // product within an int32, so the loop saturates in integers.
    double factor = pinfo.fscale;
    factor = factor < 40000.0 ? factor : 40000.0;  // a NaN becomes 40000
    factor = factor > -40000.0 ? factor : -40000.0;
    scale_chunk(samples, pinfo, [factor](std::int16_t v) {
        const auto q = static_cast<std::int32_t>(v * factor);  // truncates toward zero
        return q > 32767 ? 32767 : q < -32768 ? -32768 : q;
    });
}

}  // namespace

void scale_int(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    scale_int_chunk(samples, pinfo);
}

void scale_float(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x1);
    scale_float_chunk(samples, pinfo);
}
