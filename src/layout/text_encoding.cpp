/*
 * Decodes and converts text between UTF-8, Windows-1252 and ISO-8859-1. One strict decoder,
 * utf8_sequence, serves both the check and the conversion to ISO-8859-1, so the two agree on what
 * is well-formed. The conversion to UTF-8 decides for the whole text at once: a single bad
 * sequence makes it read every byte as Windows-1252. No state outlives a call.
 */
#include "layout/text_encoding.h"

#include <cstddef>
#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at text[at] and its code
// point, or 0 when there is none.
std::size_t utf8_sequence(std::string_view text, std::size_t at, std::uint32_t& code)
{
    // Plain char may be signed; without the cast a byte such as 0xC3 could turn negative and miss
    // the ranges below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t least = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF only continue a sequence, so
    // they end in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    // Callers keep `at` below the size, so the subtraction cannot wrap. The test must precede the
    // loop, which reads length - 1 further bytes.
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = byte(at + i);
        if ((c & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: E2 80 99 goes from 0x2 over 0x80 to 0x2019.
        code = code << 6 | (c & 0x3Fu);
    }
    // Refuses what the bit patterns alone let through: E0 80 80 gives 0, below 0x800; ED A0 80
    // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Writes three bytes at most, so `code` must be below 0x10000. The single caller passes bytes or
// table entries, the largest of which is 0x2122.
void append_utf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252 from 0x80 to 0x9F; the rest of the code page is ISO-8859-1.
constexpr std::uint16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The ASCII forms of typographic quotes, dashes and the ellipsis, which
// ISO-8859-1 lacks; null for any other character.
const char* ascii_form(std::uint32_t code)
{
    switch (code) {
    case 0x2018:  // single quotes, low, reversed
    case 0x2019:
    case 0x201A:
    case 0x201B:
        return "'";
    case 0x201C:  // double quotes
    case 0x201D:
    case 0x201E:
    case 0x201F:
        return "\"";
    case 0x2039:
        return "<";
    case 0x203A:
        return ">";
    case 0x2010:  // hyphens and dashes, the minus sign
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return "-";
    case 0x2026:
        return "...";
    default:
        return nullptr;
    }
}

}  // namespace

bool is_utf8(std::string_view text)
{
    std::uint32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8_sequence(text, at, code);
        if (n == 0)
            return false;
        at += n;
    }
    return true;
}

std::string utf8_or_cp1252(std::string_view text)
{
    if (is_utf8(text))
        return std::string(text);
    std::string out;
    // A guess, not a limit: 0x80 becomes the three bytes of U+20AC, and the string then grows by
    // itself.
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Byte 0x93 takes entry 19, U+201C, and is written as E2 80 9C.
        append_utf8(out, c >= 0x80 && c < 0xA0 ? cp1252_high[c - 0x80] : c);
    }
    return out;
}

std::string latin1_of_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::uint32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8_sequence(text, at, code);
        // After a failure `code` may hold a leftover or half-built value, so n is tested before
        // each use of it.
        const char* ascii = n != 0 ? ascii_form(code) : nullptr;
        if (ascii != nullptr)
            out += ascii;
        else
            out += n != 0 && code <= 0xFF ? static_cast<char>(code) : '?';
        at += n != 0 ? n : 1;
    }
    return out;
}
