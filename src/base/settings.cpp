#include "base/settings.h"

const char* format_name(int code)
{
    static const char* const names[] = {"dflt", "raw", "cdr", "wav", "flac", "???"};
    if (code < fmt_dflt || code > fmt_flac)
        return names[5];
    return names[code];
}
