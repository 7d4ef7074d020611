#pragma once

// The bytes of a cue sheet as UTF-8 text: a byte-order mark, a character set
// named by the user, or UTF-8 with Windows-1252 where a line is not UTF-8.

#include <string>
#include <string_view>

#include "layout/cue_sheet.h"

struct sheet_text {
    bool ok = false;
    std::string text;            // UTF-8, the mark dropped, line ends as they were
    bool read_as_cp1252 = false; // some line was not UTF-8
    cue_error error;             // when not ok
};

/// True when the C library converts text in `charset` to UTF-8.
bool charset_known(const char* charset);

/// A byte-order mark decides: UTF-8, UTF-16 little or big endian. Without one,
/// `charset` (a name iconv knows) when it is not null, else UTF-8 line by
/// line, any line that is not UTF-8 read as Windows-1252. Bytes that are not
/// text in the character set are a fault of their line.
sheet_text decode_sheet(std::string_view bytes, const char* charset);
