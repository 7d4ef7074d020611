#pragma once

#include <ctime>

/// "LABELhh:mm:ss h  (N s)" for the whole seconds since `since`, then `trailer`.
void print_elapsed(const char* label, std::time_t since, const char* trailer);

/// "Wrote bytes..." for `bytes` written, with sectors and time for cdr.
void print_written(const char* label, long bytes, const char* name);
