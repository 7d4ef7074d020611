#include "process/mono.h"

#include <cstring>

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

// Sixteen samples, eight frames, as one vector of each lane type; a cast
// between two of them keeps the bits.
typedef std::int16_t lanes_i16 __attribute__((vector_size(32)));
typedef std::uint16_t lanes_u16 __attribute__((vector_size(32)));
typedef std::uint32_t lanes_u32 __attribute__((vector_size(32)));

// The mean of each sample and its partner in the frame, in 16-bit lanes: the
// floor of the half sum without its overflow, (a & b) + ((a ^ b) >> 1), then
// one up where that is negative and the sum odd, which truncates toward zero.
// Being symmetric in the two, it lands in both channels at once.
template <bool Little>
[[gnu::always_inline]] inline void mean_block(unsigned char* p)
{
    lanes_u16 raw;
    std::memcpy(&raw, p, sizeof raw);
    if (Little != machine_little)
        raw = (raw << 8) | (raw >> 8);
    const auto frames = (lanes_u32)raw;
    const auto a = (lanes_i16)raw;
    const auto b = (lanes_i16)((frames << 16) | (frames >> 16));
    const lanes_i16 odd = a ^ b;
    const lanes_i16 floor = (a & b) + (odd >> 1);
    const lanes_i16 up = (lanes_i16)((lanes_u16)floor >> 15) & odd & 1;
    auto mean = (lanes_u16)(floor + up);
    if (Little != machine_little)
        mean = (mean << 8) | (mean >> 8);
    std::memcpy(p, &mean, sizeof mean);
}

template <bool Little>
[[gnu::always_inline]] inline void mean_frames(unsigned char* samples, std::uint32_t frames)
{
    constexpr std::size_t block = sizeof(lanes_u32) / 4;
    const std::size_t n = frames;
    std::size_t i = 0;
    for (; i + block <= n; i += block)
        mean_block<Little>(samples + 4 * i);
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
