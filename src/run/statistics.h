#pragma once

#include <ctime>

struct messages;

/// "LABELhh:mm:ss h  (N s)" for the whole seconds since `since`, then `trailer`.
void print_elapsed(messages& m, const char* label, std::time_t since, const char* trailer);

/// "Wrote bytes..." for `bytes` written, with sectors and time for cdr
/// (`format`), " -> NAME" where a name is given.
void print_written(messages& m, int format, const char* label, long bytes, const char* name);
