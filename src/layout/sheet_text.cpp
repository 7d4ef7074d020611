/*
 * Decodes the bytes of a cue sheet to UTF-8, either as a whole through iconv or line by line with
 * Windows-1252 as the fallback. Lines whose bytes were not plain ASCII or not UTF-8, depending on
 * the path, are kept with their numbers. Once the text is parsed, those numbers lead from a FILE
 * back to its raw line, and so to the file name as bytes. This works only while lines are split
 * and counted here as the parser does it.
 */
#include "layout/sheet_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "layout/text_encoding.h"

namespace {

// iconv_open reports failure with this value, not with a null pointer.
const iconv_t no_converter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// The line `text` has reached, counted as the reader counts: CRLF, LF or a
// lone CR ends one.
int line_reached(std::string_view text)
{
    int line = 1;
    // The CR of a CRLF is passed over and its LF counted, so the pair adds one line.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

// Calls `take(number, line, ends)` for each line of `bytes`, split as the
// reader splits them: CRLF, LF or a lone CR ends one.
template <typename Take>
void each_line(std::string_view bytes, Take take)
{
    int number = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const std::size_t next = std::min(end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1), bytes.size());
        take(++number, bytes.substr(at, end - at), bytes.substr(end, next - end));
        at = next;
    }
}

bool is_ascii(std::string_view s)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

sheet_text fault(const std::string& done, std::string text)
{
    sheet_text r;
    r.error = {line_reached(done), std::move(text)};
    return r;
}

sheet_text convert(std::string_view bytes, const char* charset)
{
    const iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == no_converter)
        return fault({}, std::string("no character set ") + charset + " in the C library");
    // iconv wants a pointer to writable characters, so it works on a copy.
    std::string in(bytes);
    char* in_at = in.data();
    std::size_t in_left = in.size();
    std::string out;
    char block[4096];
    bool flushing = false;  // a stateful encoding may still owe its last characters
    for (;;) {
        char* out_at = block;
        std::size_t out_left = sizeof block;
        errno = 0;
        const std::size_t done = flushing ? iconv(cd, nullptr, nullptr, &out_at, &out_left)
                                          : iconv(cd, &in_at, &in_left, &out_at, &out_left);
        // Saved at once, since the append and iconv_close may change errno.
        const int err = errno;
        // Appended before the result is looked at, because a failed call may have converted a
        // part, and the fault's line is counted from it.
        out.append(block, static_cast<std::size_t>(out_at - block));
        if (done != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
        } else if (err != E2BIG) {
            iconv_close(cd);
            return fault(out, err == EINVAL ? std::string("text cut short inside a ") + charset + " character"
                                            : std::string("bytes that are not ") + charset + " text");
        }
    }
    iconv_close(cd);
    // A converter that lets an unpaired surrogate through must not pass it on.
    if (!is_utf8(out))
        return fault({}, std::string("text in ") + charset + " that has no UTF-8 form");
    sheet_text r;
    r.ok = true;
    r.text = std::move(out);
    // Runs over the original bytes, not the converted text, because the byte form of a file name
    // is what has to be kept.
    each_line(bytes, [&](int number, std::string_view line, std::string_view) {
        if (!is_ascii(line))
            r.converted.push_back({number, std::string(line)});
    });
    return r;
}

// Each line on its own: an old sheet may have gained a UTF-8 line in an editor.
sheet_text utf8_by_line(std::string_view bytes)
{
    sheet_text r;
    r.ok = true;
    r.text.reserve(bytes.size());
    each_line(bytes, [&](int number, std::string_view line, std::string_view ends) {
        if (is_utf8(line)) {
            r.text += line;
        } else {
            r.text += utf8_or_cp1252(line);
            r.read_as_cp1252 = true;
            r.converted.push_back({number, std::string(line)});
        }
        // Line ends are copied unchanged, so line numbers in the text match those in converted.
        r.text += ends;
    });
    return r;
}

}  // namespace

bool charset_known(const char* charset)
{
    const iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == no_converter)
        return false;
    iconv_close(cd);
    return true;
}

sheet_text decode_sheet(std::string_view bytes, const char* charset)
{
    static constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
    static constexpr std::string_view utf16le_mark = "\xFF\xFE";
    static constexpr std::string_view utf16be_mark = "\xFE\xFF";
    // A mark wins over the charset passed in. It is cut off first, or it would become part of the
    // first line.
    if (bytes.substr(0, utf8_mark.size()) == utf8_mark)
        return utf8_by_line(bytes.substr(utf8_mark.size()));
    const bool le = bytes.substr(0, utf16le_mark.size()) == utf16le_mark;
    if (le || bytes.substr(0, utf16be_mark.size()) == utf16be_mark) {
        // Both UTF-16 marks are two bytes long, so one size serves for either.
        sheet_text r = convert(bytes.substr(utf16le_mark.size()), le ? "UTF-16LE" : "UTF-16BE");
        r.converted.clear();
        return r;
    }
    if (charset != nullptr)
        return convert(bytes, charset);
    return utf8_by_line(bytes);
}

std::vector<std::string> file_names_as_bytes(const cue_sheet& sheet, const sheet_text& text)
{
    std::vector<std::string> names(sheet.files.size());
    for (std::size_t i = 0; i < sheet.files.size(); ++i) {
        for (const sheet_line& l : text.converted) {
            // Both numbers count from 1 in the same sheet, so equal numbers mean the same line.
            if (l.number != sheet.files[i].line)
                continue;
            const std::optional<std::string> name = file_line_name(l.bytes);
            // A name with byte E9 for an accented e in Windows-1252 is C3 A9 in the sheet; the two
            // differ, so the single-byte form is returned. A line changed only outside the name
            // leaves the entry empty.
            if (name && *name != sheet.files[i].name)
                names[i] = *name;
        }
    }
    return names;
}
