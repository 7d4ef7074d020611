#include "process/scale.h"

#include <cstring>

#include "process/check.h"

namespace {

inline std::int16_t load(const unsigned char* p, bool swap)
{
    std::uint16_t raw;
    std::memcpy(&raw, p, 2);
    if (swap)
        raw = __builtin_bswap16(raw);
    return static_cast<std::int16_t>(raw);
}

inline void store(unsigned char* p, long value, bool swap)
{
    auto raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    if (swap)
        raw = __builtin_bswap16(raw);
    std::memcpy(p, &raw, 2);
}

inline long saturate(long value)
{
    return value > 32767 ? 32767 : value < -32768 ? -32768 : value;
}

// One loop per combination of byte orders, so the body tests none.
template <bool SwapIn, bool SwapOut, typename Scale>
void scale_loop(unsigned char* samples, std::uint32_t count, Scale scale)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        unsigned char* p = samples + 2 * i;
        store(p, saturate(scale(load(p, SwapIn))), SwapOut);
    }
}

template <typename Scale>
void scale_chunk(unsigned char* samples, const process_info& pinfo, Scale scale)
{
    const bool swap_in = (pinfo.in_little != 0) != (pinfo.host_little != 0);
    const bool swap_out = (pinfo.out_little != 0) != (pinfo.host_little != 0);
    const std::uint32_t count = pinfo.n_in / 2;
    if (!swap_in && !swap_out)
        scale_loop<false, false>(samples, count, scale);
    else if (!swap_in)
        scale_loop<false, true>(samples, count, scale);
    else if (!swap_out)
        scale_loop<true, false>(samples, count, scale);
    else
        scale_loop<true, true>(samples, count, scale);
}

}  // namespace

void scale_int(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x1) == 0);
    const std::int32_t percent = pinfo.iscale;
    // Integer division truncates toward zero, as the volume rule wants.
    scale_chunk(samples, pinfo, [percent](std::int16_t v) -> long {
        return static_cast<std::int32_t>(v) * percent / 100;
    });
}

void scale_float(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x1) == 0);
    const double factor = pinfo.fscale;
    // The product is exact in double; the conversion truncates toward zero.
    scale_chunk(samples, pinfo, [factor](std::int16_t v) -> long {
        return static_cast<long>(static_cast<double>(v) * factor);
    });
}
