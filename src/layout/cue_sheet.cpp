/*
 * Parses the text of a cue sheet into files, tracks and tags, then works out where to cut the
 * audio. parse_cue_sheet decodes each line and hands it to read_line, which picks a reader by
 * keyword; the readers share one parser, where the last file and the last track are the ones being
 * filled. The first fault ends the parse, leaving its line and reason in the parser's error.
 * Whether a track has its INDEX 01 is told by close_track, at the next TRACK or the end.
 * cue_cut_plan works on a finished sheet and relies on that check.
 */
#include "layout/cue_sheet.h"

#include <cstddef>

#include "base/cd.h"
#include "base/cd_time.h"
#include "base/digits.h"
#include "layout/text_encoding.h"

namespace {

// CR counts as a blank, so a line handed to file_line_name with its CR still on loses it in trim.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// ASCII only, whatever the locale, so the bytes of UTF-8 text pass unchanged.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = upper(c);
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The blank-separated words of `s`; a word in double quotes loses them.
std::vector<std::string_view> words(std::string_view s)
{
    // The words are views into `s`, which must outlive them; read_index_line also relies on this
    // to find a word's place in its line. Quotes do not join words: "a b" gives two, each keeping
    // its one quote.
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < s.size()) {
        while (at < s.size() && is_blank(s[at]))
            ++at;
        const std::size_t start = at;
        while (at < s.size() && !is_blank(s[at]))
            ++at;
        if (at > start) {
            std::string_view w = s.substr(start, at - start);
            if (w.size() >= 2 && w.front() == '"' && w.back() == '"')
                w = w.substr(1, w.size() - 2);
            out.push_back(w);
        }
    }
    return out;
}

// A text argument: in double quotes, from the first to the last on the line
// (so that quotes inside a title survive), or else the rest of the line.
struct text_argument {
    bool ok = false;
    bool quoted = false;
    std::string_view value;
    std::string_view after;  // what follows the closing quote
};

text_argument read_text(std::string_view rest)
{
    text_argument a;
    if (rest.empty() || rest.front() != '"') {
        a.ok = !rest.empty();
        a.value = rest;
        return a;
    }
    // The opening quote guarantees a match, so 0 means that it is the only one and the text was
    // never closed.
    const std::size_t close = rest.rfind('"');
    if (close == 0)
        return a;
    a.ok = true;
    a.quoted = true;
    a.value = rest.substr(1, close - 1);
    a.after = trim(rest.substr(close + 1));
    return a;
}

bool all_digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (!is_digit(c))
            return false;
    return true;
}

struct time_value {
    long sectors = -1;
    std::string error;  // when sectors is -1
};

// MM:SS:FF exactly as sheets write it: no sign, no other separators.
time_value read_time(std::string_view s)
{
    const std::string shown(s);
    const std::size_t c1 = s.find(':');
    // Searching on from npos + 1 would wrap to 0, so a missing first colon is passed on as a
    // missing second.
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : s.find(':', c1 + 1);
    if (c2 == std::string_view::npos || s.find(':', c2 + 1) != std::string_view::npos)
        return {-1, "malformed time " + shown + " (MM:SS:FF)"};
    const std::string_view m = s.substr(0, c1);
    const std::string_view sec = s.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view f = s.substr(c2 + 1);
    // Minutes may have more than two digits, so 100:00:00 is read and the sums below check for
    // overflow; seconds and frames have one or two, which keeps them within 99.
    if (!all_digits(m) || !all_digits(sec) || !all_digits(f) || sec.size() > 2 || f.size() > 2)
        return {-1, "malformed time " + shown + " (MM:SS:FF)"};
    const int seconds = small_number(sec, 99);
    const int frames = small_number(f, 99);
    if (seconds >= 60)
        return {-1, "seconds of " + shown + " not below 60"};
    if (frames >= sectors_per_second)
        return {-1, "frames of " + shown + " not below " + std::to_string(sectors_per_second)};
    long minutes = 0;
    for (const char c : m)
        if (__builtin_mul_overflow(minutes, 10L, &minutes) ||
            __builtin_add_overflow(minutes, static_cast<long>(c - '0'), &minutes))
            return {-1, "time " + shown + " too large"};
    long sectors = 0;
    // With 75 sectors a second, 02:30:10 is 2 * 4500 + 30 * 75 + 10 = 11260 sectors.
    if (__builtin_mul_overflow(minutes, 60 * sectors_per_second, &sectors) ||
        __builtin_add_overflow(sectors, seconds * sectors_per_second + frames, &sectors))
        return {-1, "time " + shown + " too large"};
    return {sectors, {}};
}

struct parser {
    cue_sheet sheet;
    bool have_file = false;
    long last_time = -1;  // every index time in the file must pass it
    int line = 0;
    cue_error error;
};

// Returns false so that a reader can end with `return fail(...)`. The line is the one being read,
// which is why close_track, blaming the line where the track began, sets the error itself.
bool fail(parser& p, std::string text)
{
    p.error = {p.line, std::move(text)};
    return false;
}

// A track ends when the next begins or the sheet ends: only then can a
// missing INDEX 01 be told.
bool close_track(parser& p)
{
    if (p.sheet.tracks.empty())
        return true;
    const cue_track& t = p.sheet.tracks.back();
    if (index_time(t, 1) < 0) {
        p.error = {t.line, "track " + two_digits(t.number) + " has no INDEX 01"};
        return false;
    }
    return true;
}

bool need_track(parser& p, const std::string& keyword)
{
    if (p.sheet.tracks.empty())
        return fail(p, keyword + " before any TRACK");
    return true;
}

bool read_file_line(parser& p, std::string_view rest)
{
    const text_argument a = read_text(rest);
    if (!a.ok && !rest.empty())
        return fail(p, "FILE name without its closing quote");
    std::string_view name;
    std::string_view type;
    if (a.quoted) {
        name = a.value;
        type = a.after;
    } else {
        // A bare name may hold blanks: the type is the last word.
        std::size_t split = rest.size();
        while (split > 0 && !is_blank(rest[split - 1]))
            --split;
        // `my song.wav WAVE` splits into `my song.wav` and `WAVE`; a lone word is taken as the
        // type and leaves the name empty, which fails below.
        name = trim(rest.substr(0, split));
        type = rest.substr(split);
    }
    if (name.empty() || type.empty())
        return fail(p, "FILE needs a name and a type");
    // No file has such a name: the system would open the name cut at it.
    if (name.find('\0') != std::string_view::npos)
        return fail(p, "FILE name holds a NUL byte");
    const std::string t = upper(type);
    cue_file f{std::string(name), cue_file_type::wave, p.line};
    if (t == "WAVE")
        f.type = cue_file_type::wave;
    else if (t == "BINARY")
        f.type = cue_file_type::binary;
    else if (t == "MOTOROLA")
        f.type = cue_file_type::motorola;
    else if (t == "FLAC")
        f.type = cue_file_type::flac;
    else
        return fail(p, "file type " + std::string(type) + " not read (WAVE, FLAC, BINARY or MOTOROLA)");
    p.sheet.files.push_back(std::move(f));
    p.have_file = true;
    // Each file's index times count from its own start.
    p.last_time = -1;
    return true;
}

bool read_track_line(parser& p, std::string_view rest)
{
    if (!p.have_file)
        return fail(p, "TRACK before FILE");
    // Checked before the new track is added, while the last one is still the one that ends here.
    if (!close_track(p))
        return false;
    const std::vector<std::string_view> w = words(rest);
    if (w.size() < 2)
        return fail(p, "TRACK needs a number and a type");
    const int number = small_number(w[0], most_tracks);
    if (number < 1)
        return fail(p, "track number " + std::string(w[0]) + " not from 1 to " + std::to_string(most_tracks));
    if (!p.sheet.tracks.empty() && number <= p.sheet.tracks.back().number)
        return fail(p, "track " + two_digits(number) + " after track " +
                           two_digits(p.sheet.tracks.back().number) + " (numbers must increase)");
    // The MODE1/2352 that flac_sheet_text writes for a data track is refused here.
    if (upper(w[1]) != "AUDIO")
        return fail(p, "track " + two_digits(number) + " is " + std::string(w[1]) + ", not AUDIO");
    cue_track t;
    t.number = number;
    t.line = p.line;
    p.sheet.tracks.push_back(std::move(t));
    return true;
}

bool read_index_line(parser& p, std::string_view rest)
{
    if (!need_track(p, "INDEX"))
        return false;
    const std::vector<std::string_view> w = words(rest);
    if (w.size() < 2)
        return fail(p, "INDEX needs a number and a time");
    const int number = small_number(w[0], last_index_number);
    if (number < 0)
        return fail(p, "index number " + std::string(w[0]) + " not from 0 to " + std::to_string(last_index_number));
    cue_track& t = p.sheet.tracks.back();
    // The first index may be 00 or 01 and later ones go up by one, so INDEX 01 can be missing only
    // where 00 stands alone or the track has no index.
    if (t.indexes.empty() ? number > 1 : number != t.indexes.back().number + 1)
        return fail(p, "index " + two_digits(number) +
                           (t.indexes.empty() ? " first in its track (00 or 01 comes first)"
                                              : " after index " + two_digits(t.indexes.back().number) +
                                                    " (numbers go up by one)"));
    const time_value v = read_time(w[1]);
    if (v.sectors < 0)
        return fail(p, v.error);
    if (w.size() > 2) {
        // The word is a view into `rest`, so the difference of the pointers is its position. In
        // `01 00:02:00 "x"` the x is at 13, and the step back to 12 shows its quote too.
        std::size_t after = static_cast<std::size_t>(w[2].data() - rest.data());
        after -= after > 0 && rest[after - 1] == '"' ? 1 : 0;  // the word lost its quote
        return fail(p, "text after the index time: " + std::string(rest.substr(after)));
    }
    // Times must rise strictly through a file, across its tracks as well. The starting -1 lets
    // 00:00:00 pass as the first.
    if (v.sectors <= p.last_time)
        return fail(p, "index time " + std::string(w[1]) + " not after the one before (" +
                           format_msf(p.last_time) + ")");
    p.last_time = v.sectors;
    // The file is stored by its place in `files`, the last one read. A FILE line does not end a
    // track, so INDEX 00 may lie in one file and INDEX 01 in the next.
    t.indexes.push_back({number, v.sectors, p.line, p.sheet.files.size() - 1});
    return true;
}

// Reads PREGAP and POSTGAP alike, with `gap` naming the member to fill. Words after the time are
// ignored, and a repeated line replaces the earlier value.
bool read_gap_line(parser& p, std::string_view rest, const std::string& keyword, long cue_track::*gap)
{
    if (!need_track(p, keyword))
        return false;
    const std::vector<std::string_view> w = words(rest);
    if (w.empty())
        return fail(p, keyword + " needs a time");
    const time_value v = read_time(w[0]);
    if (v.sectors < 0)
        return fail(p, v.error);
    p.sheet.tracks.back().*gap = v.sectors;
    return true;
}

struct keyword_line {
    std::string keyword;  // in upper case; empty for a blank line
    std::string_view rest;
};

keyword_line split_keyword(std::string_view text)
{
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end]))
        ++end;
    return {upper(text.substr(0, end)), trim(text.substr(end))};
}

bool read_line(parser& p, std::string_view text)
{
    const keyword_line k = split_keyword(text);
    const std::string& keyword = k.keyword;
    const std::string_view rest = k.rest;
    if (keyword.empty())
        return true;
    // The track that tag lines go to, null before the first TRACK, when they describe the disc.
    // Adding a track may invalidate the pointer, but the TRACK branch returns at once.
    cue_track* track = p.sheet.tracks.empty() ? nullptr : &p.sheet.tracks.back();

    if (keyword == "FILE")
        return read_file_line(p, rest);
    if (keyword == "TRACK")
        return read_track_line(p, rest);
    if (keyword == "INDEX")
        return read_index_line(p, rest);
    if (keyword == "PREGAP")
        return read_gap_line(p, rest, keyword, &cue_track::pregap);
    if (keyword == "POSTGAP")
        return read_gap_line(p, rest, keyword, &cue_track::postgap);
    if (keyword == "FLAGS") {
        if (!need_track(p, keyword))
            return false;
        const std::vector<std::string_view> w = words(rest);
        if (w.empty())
            return fail(p, "FLAGS needs at least one flag");
        track->flags.clear();
        for (const std::string_view f : w) {
            const std::string flag = upper(f);
            if (flag != "DCP" && flag != "4CH" && flag != "PRE" && flag != "SCMS")
                return fail(p, "flag " + std::string(f) + " not DCP, 4CH, PRE or SCMS");
            track->flags.push_back(flag);
        }
        return true;
    }
    if (keyword == "ISRC") {
        if (!need_track(p, keyword))
            return false;
        const std::vector<std::string_view> w = words(rest);
        if (w.empty())
            return fail(p, "ISRC needs a code");
        if (w.size() > 1 || !is_valid_isrc(w[0]))
            return fail(p, "ISRC " + std::string(rest) + " not 5 letters or digits and 7 digits");
        track->isrc = std::string(w[0]);
        return true;
    }
    if (keyword == "CATALOG") {
        const std::vector<std::string_view> w = words(rest);
        if (w.empty())
            return fail(p, "CATALOG needs a number");
        if (w.size() > 1 || !is_valid_catalog(w[0]))
            return fail(p, "CATALOG " + std::string(rest) + " not 13 digits");
        p.sheet.catalog = std::string(w[0]);
        return true;
    }
    if (keyword == "REM") {
        // Kept as written, for the sheets written of the tracks.
        std::size_t end_name = 0;
        while (end_name < rest.size() && !is_blank(rest[end_name]))
            ++end_name;
        // `REM DATE 1999` gives the name DATE and the value 1999; a bare REM gives no name and is
        // dropped.
        cue_remark r;
        r.name = std::string(rest.substr(0, end_name));
        const std::string_view value = trim(rest.substr(end_name));
        r.quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
        r.value = std::string(r.quoted ? value.substr(1, value.size() - 2) : value);
        if (!r.name.empty())
            (track != nullptr ? track->remarks : p.sheet.remarks).push_back(std::move(r));
        return true;
    }
    // CDTEXTFILE belongs to the disc even after a TRACK, unlike the other three.
    std::string* field = nullptr;
    if (keyword == "TITLE")
        field = track != nullptr ? &track->title : &p.sheet.title;
    else if (keyword == "PERFORMER")
        field = track != nullptr ? &track->performer : &p.sheet.performer;
    else if (keyword == "SONGWRITER")
        field = track != nullptr ? &track->songwriter : &p.sheet.songwriter;
    else if (keyword == "CDTEXTFILE")
        field = &p.sheet.cdtextfile;
    if (field == nullptr)
        return true;  // keywords this program has no use for
    // Only the value is used: what follows the closing quote is dropped, and a pair of quotes with
    // nothing between stores an empty text.
    const text_argument a = read_text(rest);
    if (!a.ok)
        return fail(p, rest.empty() ? keyword + " needs an argument"
                                    : keyword + " text without its closing quote");
    *field = std::string(a.value);
    return true;
}

}  // namespace

std::string remark_value(const std::vector<cue_remark>& remarks, std::string_view name)
{
    for (const cue_remark& r : remarks)
        if (upper(r.name) == upper(name))
            return r.value;
    return {};
}

long index_time(const cue_track& track, int number)
{
    for (const cue_index& i : track.indexes)
        if (i.number == number)
            return i.sectors;
    return -1;
}

cue_parse_result parse_cue_sheet(std::string_view text)
{
    // Left in place, the byte order mark could become part of the first keyword, which would then
    // be skipped as unknown.
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom)
        text.remove_prefix(bom.size());

    parser p;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line may lack its line end: `end` is then text.size(), substr gives an empty
        // view, and `at` passes the end.
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        ++p.line;
        // Each line on its own: an old sheet may have gained a UTF-8 line in an editor.
        const std::string decoded = utf8_or_cp1252(text.substr(at, end - at));
        // The views made in read_line point into `decoded`, which lasts for one turn of the loop,
        // so what the sheet keeps is copied into strings.
        if (!read_line(p, decoded))
            return {false, {}, p.error};
        // CRLF, LF or a lone CR ends the line.
        at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    if (p.line == 0)
        p.line = 1;
    if (!p.have_file)
        return {false, {}, {p.line, "no FILE in the sheet"}};
    if (p.sheet.tracks.empty())
        return {false, {}, {p.line, "no TRACK in the sheet"}};
    if (!close_track(p))
        return {false, {}, p.error};
    return {true, std::move(p.sheet), {}};
}

std::optional<std::string> file_line_name(std::string_view line)
{
    // A new parser serves as scratch: only the FILE line's own rules apply, and the name is
    // returned in the encoding it came in.
    const keyword_line k = split_keyword(line);
    parser p;
    if (k.keyword != "FILE" || !read_file_line(p, k.rest))
        return std::nullopt;
    return p.sheet.files.back().name;
}

std::optional<cue_error> check_cue_length(const cue_sheet& sheet, long input_sectors)
{
    // An index at the very length is refused, as no audio follows it: for 1000 sectors, 999 passes
    // and 1000 fails. The first one in sheet order is returned.
    for (const cue_track& t : sheet.tracks)
        for (const cue_index& i : t.indexes)
            if (i.sectors >= input_sectors)
                return cue_error{i.line, "index " + two_digits(i.number) + " at " + format_msf(i.sectors) +
                                             " not before the end of the input (" +
                                             format_msf(input_sectors) + ")"};
    return std::nullopt;
}

std::vector<cue_cut> cue_cut_plan(const cue_sheet& sheet, gap_mode mode)
{
    std::vector<cue_cut> plan;
    // Shorter than a CD track can be, the audio before the first track's
    // INDEX 01 is its pregap, whatever the gap mode: the track's file holds it.
    if (!sheet.tracks.empty() && index_time(sheet.tracks.front(), 1) < shortest_track_sectors)
        plan.push_back({sheet.tracks.front().number, 0});
    for (const cue_track& t : sheet.tracks) {
        // The first track may already be in the plan with its start at 0; a second entry would cut
        // it again.
        if (!plan.empty() && plan.front().track == t.number)
            continue;
        const long one = index_time(t, 1);
        const long zero = index_time(t, 0);
        long start = one;
        // With INDEX 00 at 10000 and INDEX 01 at 10150, append cuts at 10150, prepend at 10000 and
        // middle at 10075. Without INDEX 00 all three cut at INDEX 01.
        switch (mode) {
        case gap_mode::append:
            break;
        case gap_mode::prepend:
            start = zero >= 0 ? zero : one;
            break;
        case gap_mode::middle:
            start = zero >= 0 ? zero + (one - zero) / 2 : one;
            break;
        }
        // Audio before the first track's start gets an entry of its own, as track 0. With append
        // and track 1's INDEX 01 at 1000, if that is not below shortest_track_sectors, the plan
        // begins {0, 0}, {1, 1000}.
        if (plan.empty() && start > 0)
            plan.push_back({0, 0});
        plan.push_back({t.number, start});
    }
    return plan;
}

// The first five characters, i from 0 to 4, may be capitals or digits and the last seven digits
// only; small letters and hyphens are refused, not converted.
bool is_valid_isrc(std::string_view isrc)
{
    if (isrc.size() != 12)
        return false;
    for (std::size_t i = 0; i < isrc.size(); ++i) {
        const char c = isrc[i];
        const bool ok = i < 5 ? is_digit(c) || (c >= 'A' && c <= 'Z') : is_digit(c);
        if (!ok)
            return false;
    }
    return true;
}

bool is_valid_catalog(std::string_view catalog)
{
    return catalog.size() == 13 && all_digits(catalog);
}
