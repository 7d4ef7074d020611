#include "run/statistics.h"

#include "base/durations.h"
#include "base/error.h"
#include "base/run_state.h"

void print_elapsed(const char* label, std::time_t since, const char* trailer)
{
    const long seconds = static_cast<long>(std::difftime(std::time(nullptr), since));
    msg("%s%02li:%02li:%02li h  (%li s)\n%s", label, seconds / 3600, seconds / 60 % 60, seconds % 60,
        seconds, trailer);
}

void print_written(const char* label, long bytes, const char* name)
{
    const char* arrow = name != nullptr ? " -> " : "";
    if (name == nullptr)
        name = "";
    if (rs.run.outformat == fmt_cdr)
        msg("%s%li (%li C, %s min)%s%s\n", label, bytes, bytes / sector_bytes,
            format_time(static_cast<unsigned long>(bytes)).text, arrow, name);
    else
        msg("%s%li%s%s\n", label, bytes, arrow, name);
}
