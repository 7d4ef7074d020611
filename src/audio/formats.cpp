/*
 * Maps a format to a fixed header size, -1 marking the rest.
 */
#include "audio/formats.h"

#include "cli/settings.h"

long header_size(int format)
{
    switch (format) {
    case fmt_raw:
    case fmt_cdr:
        return 0;
    case fmt_wav:
        return 44;
    default:
        return -1;
    }
}
