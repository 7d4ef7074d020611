#include "process/mono.h"

#include "base/sample_order.h"
#include "process/check.h"

namespace {

template <bool Little>
inline void mean_frame(unsigned char* p)
{
    // The sum of two 16-bit values fits; the halving truncates toward zero.
    const std::int32_t mean = (std::int32_t{load_sample<Little>(p)} + load_sample<Little>(p + 2)) / 2;
    store_sample<Little>(p, mean);
    store_sample<Little>(p + 2, mean);
}

template <bool Little>
[[gnu::always_inline]] inline void mean_frames(unsigned char* samples, std::uint32_t frames)
{
    // Blocks of a fixed length, which the compiler vectorises.
    constexpr std::size_t block = 8;
    const std::size_t n = frames;
    std::size_t i = 0;
    for (; i + block <= n; i += block)
        for (std::size_t j = 0; j < block; ++j)
            mean_frame<Little>(samples + 4 * (i + j));
    for (; i < n; ++i)
        mean_frame<Little>(samples + 4 * i);
}

SAMPLE_LOOP_CLONES void mono_chunk(unsigned char* samples, std::uint32_t frames, bool little)
{
    if (little)
        mean_frames<true>(samples, frames);
    else
        mean_frames<false>(samples, frames);
}

}  // namespace

void to_mono_and_back(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK_N_IN(pinfo, 0x3);
    mono_chunk(samples, pinfo.n_in / 4, pinfo.host_little != 0);
}
