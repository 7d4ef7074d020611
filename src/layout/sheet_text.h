#pragma once

// The bytes of a cue sheet as UTF-8 text: a byte-order mark, a character set
// named by the user, or UTF-8 with Windows-1252 where a line is not UTF-8.

#include <string>
#include <string_view>
#include <vector>

#include "layout/cue_sheet.h"

/// A line of the sheet as its bytes were, before they were read as text.
struct sheet_line {
    int number = 0;  // 1 for the first
    std::string bytes;
};

struct sheet_text {
    bool ok = false;
    std::string text;            // UTF-8, the mark dropped, line ends as they were
    bool read_as_cp1252 = false; // some line was not UTF-8
    /// The lines whose text is not their bytes: read as Windows-1252, or
    /// not ASCII in the character set named. Not kept for UTF-16 after its
    /// mark, whose bytes no file name holds.
    std::vector<sheet_line> converted;
    cue_error error;             // when not ok
};

/// True when the C library converts text in `charset` to UTF-8.
bool charset_known(const char* charset);

/// A byte-order mark decides: UTF-8, UTF-16 little or big endian. Without one,
/// `charset` (a name iconv knows) when it is not null, else UTF-8 line by
/// line, any line that is not UTF-8 read as Windows-1252. Bytes that are not
/// text in the character set are a fault of their line.
sheet_text decode_sheet(std::string_view bytes, const char* charset);

/// For each FILE of `sheet`, parsed from `text`, the name as the bytes of its
/// line hold it where reading them as text changed it, else empty: file names
/// are bytes.
std::vector<std::string> file_names_as_bytes(const cue_sheet& sheet, const sheet_text& text);
