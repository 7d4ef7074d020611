// Fuzzes the cue sheet reader and the CD time forms. The bytes are a cue sheet
// (after a first byte that names its character set, when it is 1 to 8);
// the reader gives a record or an error, never a crash. A record must hold what
// the reader promises (tracks and index times ascending, INDEX 01 everywhere,
// texts in UTF-8, cut plans ascending in every gap mode), and survive a round
// trip: the cue sheet of its image, read back, has the same tracks and times;
// the writers of track files take it. The bytes, up to a zero, and each of
// their lines also go to the time parser, checked against a slow reference.

#include <iconv.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/cd_time.h"
#include "layout/cue_sheet.h"
#include "layout/cue_writer.h"
#include "layout/red_book.h"
#include "layout/sheet_text.h"
#include "layout/text_encoding.h"
#include "layout/toc_writer.h"
#include "layout/track_names.h"

namespace {

[[noreturn, gnu::format(printf, 1, 2)]] void fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("cue target: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

__extension__ typedef __int128 wide;

// The time forms once more, the slow way: split the text into its pieces
// first, then judge them, counting in 128 bits.
cd_time_result slow_cd_time(const char* text)
{
    const std::string blanks = " \t\n\v\f\r";
    const std::string digits = "0123456789";
    const std::string s = text;
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    std::size_t at = first;
    const bool negative = s[at] == '-';
    if (s[at] == '+' || s[at] == '-')
        ++at;
    const std::size_t minutes_end = s.find_first_not_of(digits, at);
    if (minutes_end == std::string::npos || s[minutes_end] != ':')
        return {};
    const cd_time_result refused{cd_time_kind::refused, 0};
    const std::string minutes = s.substr(at, minutes_end - at);
    if (minutes.empty())
        return refused;
    std::string rest = s.substr(minutes_end + 1);
    const std::size_t last = rest.find_last_not_of(blanks);
    rest = last == std::string::npos ? "" : rest.substr(0, last + 1);

    const std::size_t seconds_end = std::min(rest.find_first_not_of(digits), rest.size());
    const std::string seconds = rest.substr(0, seconds_end);
    if (seconds.empty() || seconds.size() > 2 || std::stoi(seconds) > 59)
        return refused;
    const std::string tail = rest.substr(seconds_end);
    wide sub = 0;
    if (!tail.empty()) {
        const std::string part = tail.substr(1);
        if ((tail[0] != ':' && tail[0] != '.') || part.empty() ||
            part.find_first_not_of(digits) != std::string::npos)
            return refused;
        if (part.size() == 3 && tail[0] == '.') {
            sub = (std::stoi(part) * 75 + 500) / 1000;
        } else if (part.size() <= 2 && std::stoi(part) < 75) {
            sub = std::stoi(part);
        } else {
            return refused;
        }
    }
    wide m = 0;
    for (const char c : minutes) {
        m = m * 10 + (c - '0');
        if (m > (static_cast<wide>(1) << 70))
            return refused;
    }
    const wide total = m * 60 * 75 + std::stoi(seconds) * 75 + sub;
    if (total > LONG_MAX)
        return refused;
    const long sectors = static_cast<long>(total);
    return {cd_time_kind::time, negative ? -sectors : sectors};
}

void check_time(const char* text)
{
    const cd_time_result got = parse_cd_time(text);
    const cd_time_result want = slow_cd_time(text);
    if (got.kind != want.kind || got.sectors != want.sectors)
        fail("time \"%s\": kind %d, %ld sectors; the reference says kind %d, %ld", text,
             static_cast<int>(got.kind), got.sectors, static_cast<int>(want.kind), want.sectors);
    if (got.kind == cd_time_kind::time) {
        const cd_time_result back = parse_cd_time(format_msf(got.sectors).c_str());
        if (back.kind != cd_time_kind::time || back.sectors != got.sectors)
            fail("time \"%s\": %ld sectors do not read back from %s", text, got.sectors,
                 format_msf(got.sectors).c_str());
    }
}

int line_count(std::string_view text)
{
    int lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

void check_plan(const cue_sheet& sheet, gap_mode mode)
{
    const std::vector<cue_cut> plan = cue_cut_plan(sheet, mode);
    const std::size_t extra = plan.size() - sheet.tracks.size();
    if (extra > 1 || plan.empty() || plan[0].start != 0)
        fail("gap mode %d: the plan does not start at 0 with its tracks", static_cast<int>(mode));
    if (extra == 1 && plan[0].track != 0)
        fail("gap mode %d: the first of an extra track is not track 0", static_cast<int>(mode));
    for (std::size_t i = 0; i < sheet.tracks.size(); ++i) {
        const cue_cut& c = plan[i + extra];
        const cue_track& t = sheet.tracks[i];
        if (c.track != t.number)
            fail("gap mode %d: track %d in the plan for %d", static_cast<int>(mode), c.track, t.number);
        const long zero = index_time(t, 0);
        const long one = index_time(t, 1);
        if (c.start > one || (zero >= 0 ? c.start < zero : c.start != one))
            fail("gap mode %d: track %d starts outside its gap", static_cast<int>(mode), t.number);
        if (i + extra > 0 && c.start <= plan[i + extra - 1].start)
            fail("gap mode %d: track %d does not start after the one before", static_cast<int>(mode), t.number);
    }
}

void check_sheet(std::string_view text, const cue_sheet& sheet)
{
    const int lines = line_count(text);
    if (sheet.tracks.empty() || sheet.file.name.empty())
        fail("a sheet without tracks or file name");
    for (const std::string* s : {&sheet.file.name, &sheet.title, &sheet.performer, &sheet.songwriter,
                                 &sheet.cdtextfile})
        if (!is_utf8(*s))
            fail("a disc text not in UTF-8");
    if (!sheet.catalog.empty() && !is_valid_catalog(sheet.catalog))
        fail("catalog %s", sheet.catalog.c_str());
    int number = 0;
    int line = sheet.file.line;
    long time = -1;
    for (const cue_track& t : sheet.tracks) {
        if (t.number <= number || t.number > 99)
            fail("track %d after %d", t.number, number);
        if (t.line <= line || t.line > lines)
            fail("track %d on line %d", t.number, t.line);
        number = t.number;
        line = t.line;
        if (t.indexes.empty() || t.indexes[0].number > 1 || index_time(t, 1) < 0)
            fail("track %d: its indexes do not start with 00 or 01, or no 01", t.number);
        for (std::size_t i = 0; i < t.indexes.size(); ++i) {
            const cue_index& x = t.indexes[i];
            if (i > 0 && x.number != t.indexes[i - 1].number + 1)
                fail("track %d: index %d after %d", t.number, x.number, t.indexes[i - 1].number);
            if (x.sectors <= time)
                fail("track %d: index %d not after the time before", t.number, x.number);
            if (x.line <= line || x.line > lines)
                fail("track %d: index %d on line %d", t.number, x.number, x.line);
            time = x.sectors;
            line = x.line;
        }
        if (t.pregap < 0 || t.postgap < 0)
            fail("track %d: a negative gap", t.number);
        if (!t.isrc.empty() && !is_valid_isrc(t.isrc))
            fail("track %d: ISRC %s", t.number, t.isrc.c_str());
        for (const std::string* s : {&t.title, &t.performer, &t.songwriter})
            if (!is_utf8(*s))
                fail("track %d: a text not in UTF-8", t.number);
    }
    for (const gap_mode mode : {gap_mode::append, gap_mode::prepend, gap_mode::middle})
        check_plan(sheet, mode);

    // The last index is the one a short input cuts off first.
    const cue_index& last = sheet.tracks.back().indexes.back();
    if (last.sectors < LONG_MAX && check_cue_length(sheet, last.sectors + 1).has_value())
        fail("an index inside the input is refused");
    const std::optional<cue_error> cut = check_cue_length(sheet, last.sectors);
    if (!cut.has_value() || cut->line != last.line)
        fail("an index at the end of the input is not refused on its line");
}

void check_round_trip(const cue_sheet& sheet)
{
    std::vector<image_track> image;
    for (const cue_track& t : sheet.tracks) {
        const long zero = index_time(t, 0);
        const long one = index_time(t, 1);
        image.push_back({t.number, zero >= 0 ? zero : one, one});
    }
    const layout_text written = write_image_cue("image.wav", sheet.file.type, image);
    if (!written.error.empty())
        fail("the image sheet is refused: %s", written.error.c_str());
    const cue_parse_result back = parse_cue_sheet(written.text);
    if (!back.ok)
        fail("the image sheet does not read back: line %d: %s\n%s", back.error.line, back.error.text.c_str(),
             written.text.c_str());
    if (back.sheet.file.type != sheet.file.type || back.sheet.tracks.size() != sheet.tracks.size())
        fail("the image sheet reads back with another type or track count");
    for (std::size_t i = 0; i < image.size(); ++i) {
        const cue_track& t = back.sheet.tracks[i];
        const long zero = index_time(t, 0);
        if (t.number != image[i].number || index_time(t, 1) != image[i].index1 ||
            (zero >= 0 ? zero : index_time(t, 1)) != image[i].index0)
            fail("track %d reads back with other times", image[i].number);
    }
    const long end = image.back().index1;
    if (end < LONG_MAX) {
        const layout_text toc = write_image_toc("image.wav", cue_file_type::wave, image, end + 1);
        if (!toc.error.empty())
            fail("the image TOC is refused: %s", toc.error.c_str());
        const red_book_report book = check_red_book(disc_tracks_of_image(image, end + 1));
        if (book.total_sectors != end + 1)
            fail("the image's tracks do not add up to the image");
    }
}

// Track files named by the template on the sheet's first line, when it is one.
void check_track_files(std::string_view text, const cue_sheet& sheet)
{
    std::string name_template(text.substr(0, text.find_first_of("\r\n")));
    if (!check_name_template(name_template, true).empty())
        name_template = "%n %p - %t.wav";
    disc_fields disc{sheet.catalog, sheet.title, sheet.performer, sheet.songwriter};
    std::vector<track_entry> files;
    for (const cue_track& t : sheet.tracks) {
        track_entry e;
        e.number = t.number;
        e.file = track_file_name(name_template, t.number, t.title, t.performer);
        for (const char c : e.file)
            if (c == '\n' || c == '\r')
                fail("a track name with a line break: %s", e.file.c_str());
        e.sectors = 1;
        e.pregap = t.pregap;
        e.postgap = t.postgap;
        e.title = t.title;
        e.performer = t.performer;
        e.songwriter = t.songwriter;
        e.isrc = t.isrc;
        e.flags = t.flags;
        files.push_back(e);
    }
    // A name with a quote is the only thing the writers may refuse here.
    bool quote = false;
    for (const track_entry& e : files)
        quote = quote || e.file.find('"') != std::string::npos || e.file.empty();
    const layout_text cue = write_track_cue(disc, files);
    if (cue.error.empty() == quote)
        fail("the track cue sheet: \"%s\"", cue.error.c_str());
    if (!quote) {
        for (track_entry& e : files)
            if (e.file.size() < 4 || e.file.compare(e.file.size() - 4, 4, ".wav") != 0)
                e.file += ".wav";
        const layout_text toc = write_track_toc(disc, files);
        if (!toc.error.empty())
            fail("the track TOC: %s", toc.error.c_str());
        for (const char c : toc.text)
            if (static_cast<unsigned char>(c) > 0x7E || (static_cast<unsigned char>(c) < 0x20 && c != '\n'))
                fail("a TOC byte outside printable ASCII");
    }
}

// What --cuecharset may name: a first byte of 1 to 8 picks one, and the
// sheet follows it.
constexpr const char* charsets[] = {"UTF-8", "CP1251", "SHIFT_JIS", "GBK", "ISO-8859-2", "UTF-16LE", "UTF-16",
                                    "ISO-2022-JP"};

std::string iconv_back(const std::string& utf8, const char* charset)
{
    const iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)))
        fail("no converter back to %s", charset);
    std::string in = utf8;
    char* in_at = in.data();
    std::size_t in_left = in.size();
    std::string out(in.size() * 4 + 16, '\0');
    char* out_at = out.data();
    std::size_t out_left = out.size();
    if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1))
        fail("the text read as %s does not convert back", charset);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

// The text decoded is UTF-8; where the mapping is one to one it converts
// back to the very bytes read, and UTF-8 stays as it is.
bool check_decoding(const std::string& bytes, const char* charset, sheet_text& decoded)
{
    decoded = decode_sheet(bytes, charset);
    if (!decoded.ok) {
        if (decoded.error.line < 1 || decoded.error.text.empty())
            fail("a decoding fault on line %d: \"%s\"", decoded.error.line, decoded.error.text.c_str());
        if (charset == nullptr && bytes.compare(0, 2, "\xFF\xFE") != 0 && bytes.compare(0, 2, "\xFE\xFF") != 0)
            fail("a sheet of no character set and no UTF-16 mark is refused");
        return false;
    }
    if (!is_utf8(decoded.text))
        fail("decoded text not in UTF-8");
    std::string_view body = bytes;
    const char* back = charset;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") {
        body.remove_prefix(3);
        back = nullptr;
    } else if (body.substr(0, 2) == "\xFF\xFE" || body.substr(0, 2) == "\xFE\xFF") {
        back = body[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
        body.remove_prefix(2);
    }
    if (back == nullptr || std::string_view(back) == "UTF-8") {
        if (is_utf8(body) && (decoded.text != body || decoded.read_as_cp1252))
            fail("UTF-8 does not pass unchanged");
        if (!is_utf8(body) && !decoded.read_as_cp1252 && back == nullptr)
            fail("bytes that are not UTF-8 give no warning");
    } else if (std::string_view(back) != "SHIFT_JIS" && std::string_view(back) != "GBK" &&
               std::string_view(back) != "UTF-16" && std::string_view(back) != "ISO-2022-JP") {
        if (iconv_back(decoded.text, back) != body)
            fail("the text read as %s is not the bytes of the sheet", back);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    check_time(bytes.c_str());
    for (std::size_t at = 0; at <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        check_time(bytes.substr(at, end - at).c_str());
        at = end + 1;
    }

    const char* charset = nullptr;
    const std::size_t pick = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    if (pick >= 1 && pick <= sizeof charsets / sizeof charsets[0]) {
        charset = charsets[pick - 1];
        bytes.erase(0, 1);
    }
    sheet_text decoded;
    if (!check_decoding(bytes, charset, decoded))
        return 0;
    const std::string& text = decoded.text;
    const cue_parse_result r = parse_cue_sheet(text);
    if (!r.ok) {
        const int lines = std::max(line_count(text), 1);
        if (r.error.text.empty() || r.error.line < 1 || r.error.line > lines)
            fail("error on line %d of %d: \"%s\"", r.error.line, lines, r.error.text.c_str());
        return 0;
    }
    check_sheet(text, r.sheet);
    check_round_trip(r.sheet);
    check_track_files(text, r.sheet);
    return 0;
}
