#pragma once

// The chain's consistency checks stay on in every build type.
#define BITAND &

[[noreturn]] void check_failed(const char* expr, const char* file, int line,
                               const char* function);

#define PROCESS_CHECK(expr) \
    ((expr) ? static_cast<void>(0) : check_failed(#expr, "process", __LINE__, __func__))
