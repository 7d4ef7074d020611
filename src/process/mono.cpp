#include "process/mono.h"

#include <cstring>

#include "process/check.h"

void to_mono_and_back(unsigned char* samples, process_info& pinfo)
{
    PROCESS_CHECK((pinfo.n_in BITAND 0x3) == 0);
    for (std::uint32_t i = 0; i + 4 <= pinfo.n_in; i += 4) {
        std::int16_t frame[2];
        std::memcpy(frame, samples + i, 4);
        // The sum of two 16-bit values always fits; the halving truncates toward zero.
        const auto mean = static_cast<std::int16_t>((std::int32_t{frame[0]} + frame[1]) / 2);
        frame[0] = mean;
        frame[1] = mean;
        std::memcpy(samples + i, frame, 4);
    }
}
