#pragma once

// The chain's consistency checks stay on in every build type.
#define BITAND &

[[noreturn]] void check_failed(const char* expr, const char* file, int line,
                               const char* function);

/// Checks that the chunk length n_in has none of the bits of `mask` set (whole
/// samples for 0x1, whole frames for 0x3). A failure reports the check as
/// "(pinfo->n_in BITAND mask) == 0" with the source name "process".
#define PROCESS_CHECK_N_IN(record, mask)                                                   \
    ((((record).n_in BITAND(mask)) == 0)                                                   \
         ? static_cast<void>(0)                                                            \
         : check_failed("(pinfo->n_in BITAND " #mask ") == 0", "process", __LINE__, __func__))
