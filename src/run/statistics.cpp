/*
 * Formats the elapsed time and byte counts of a run as message lines.
 */
#include "run/statistics.h"

#include "base/durations.h"
#include "base/messages.h"
#include "base/settings.h"

void print_elapsed(messages& m, const char* label, std::time_t since, const char* trailer)
{
    // Whole seconds, split by division: 3725 gives 01:02:05. Hours are not wrapped at 24.
    const long seconds = static_cast<long>(std::difftime(std::time(nullptr), since));
    msg(m, "%s%02li:%02li:%02li h  (%li s)\n%s", label, seconds / 3600, seconds / 60 % 60, seconds % 60, seconds,
        trailer);
}

void print_written(messages& m, int format, const char* label, long bytes, const char* name)
{
    const char* arrow = name != nullptr ? " -> " : "";
    if (name == nullptr)
        name = "";
    // Only the cdr format counts sectors; the division drops a partial last one.
    if (format == fmt_cdr)
        msg(m, "%s%li (%li C, %s min)%s%s\n", label, bytes, bytes / sector_bytes,
            format_time(static_cast<unsigned long>(bytes)).text, arrow, name);
    else
        msg(m, "%s%li%s%s\n", label, bytes, arrow, name);
}
