/*
 * Turns a format code into its short name by table lookup.
 */
#include "base/settings.h"

const char* format_name(int code)
{
    static const char* const names[] = {"dflt", "raw", "cdr", "wav", "???"};
    if (code < fmt_dflt || code > fmt_wav)
        return names[4];
    return names[code];
}
