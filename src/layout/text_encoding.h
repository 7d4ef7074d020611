#pragma once

// The character sets that cue sheets and TOC files are found in or need.

#include <string>
#include <string_view>

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
/// code points past U+10FFFF).
bool is_utf8(std::string_view text);

/// `text` as UTF-8: kept when it is UTF-8 already, else read as Windows-1252
/// (the bytes that code page leaves undefined become the C1 controls).
std::string utf8_or_cp1252(std::string_view text);

/// UTF-8 text in ISO-8859-1: typographic quotes, dashes and the ellipsis in
/// their ASCII forms, any other character outside it, or a byte that is not
/// UTF-8, as '?'.
std::string latin1_of_utf8(std::string_view text);
