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
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/cd_time.h"
#include "layout/cue_sheet.h"
#include "layout/cue_writer.h"
#include "layout/file_join.h"
#include "layout/index_places.h"
#include "layout/red_book.h"
#include "layout/sheet_text.h"
#include "layout/text_encoding.h"
#include "layout/toc_writer.h"
#include "layout/track_names.h"
#include "support/sheet_positions.h"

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
        // Less than 4 s before the first INDEX 01 is the first track's pregap.
        if (i == 0 && one < 300) {
            if (extra != 0 || c.start != 0)
                fail("gap mode %d: a lead-in of %ld sectors is no pregap of track %d", static_cast<int>(mode), one,
                     t.number);
        } else if (c.start > one || (zero >= 0 ? c.start < zero : c.start != one)) {
            fail("gap mode %d: track %d starts outside its gap", static_cast<int>(mode), t.number);
        }
        if (i + extra > 0 && c.start <= plan[i + extra - 1].start)
            fail("gap mode %d: track %d does not start after the one before", static_cast<int>(mode), t.number);
    }
}

// The record as read: its files in order, each index in one of them, the
// times ascending within each file.
void check_sheet(std::string_view text, const cue_sheet& sheet)
{
    const int lines = line_count(text);
    if (sheet.tracks.empty() || sheet.files.empty())
        fail("a sheet without tracks or files");
    int file_line = 0;
    for (const cue_file& f : sheet.files) {
        if (f.name.empty() || !is_utf8(f.name))
            fail("a FILE name empty or not in UTF-8");
        if (f.line <= file_line || f.line > lines)
            fail("a FILE on line %d after line %d", f.line, file_line);
        file_line = f.line;
    }
    for (const std::string* s : {&sheet.title, &sheet.performer, &sheet.songwriter, &sheet.cdtextfile})
        if (!is_utf8(*s))
            fail("a disc text not in UTF-8");
    const auto check_remarks = [](const std::vector<cue_remark>& remarks) {
        for (const cue_remark& r : remarks)
            if (r.name.empty() || r.name.find_first_of(" \t") != std::string::npos || !is_utf8(r.name) ||
                !is_utf8(r.value))
                fail("a remark \"%s\" \"%s\"", r.name.c_str(), r.value.c_str());
    };
    check_remarks(sheet.remarks);
    for (const cue_track& t : sheet.tracks)
        check_remarks(t.remarks);
    if (!sheet.catalog.empty() && !is_valid_catalog(sheet.catalog))
        fail("catalog %s", sheet.catalog.c_str());
    int number = 0;
    int line = sheet.files.front().line;
    long time = -1;
    std::size_t file = 0;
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
            if (x.file < file || x.file >= sheet.files.size() || sheet.files[x.file].line > x.line ||
                (x.file + 1 < sheet.files.size() && sheet.files[x.file + 1].line < x.line))
                fail("track %d: index %d in file %zu", t.number, x.number, x.file);
            if (x.file > file)
                time = -1;
            file = x.file;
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
}

// The sheet's files laid end to end, each as long as the bytes pick (past
// its last index, or refused at the index that reaches past it; some of them
// partial sectors, so that the starts are rounded): every index must then lie
// at its file's start, rounded to the nearest sector, and its time there,
// ascending through the files. Returns false where the join is refused.
bool check_join(std::string_view text, const cue_sheet& read, cue_sheet& joined)
{
    std::vector<long> last(read.files.size(), -1);
    for (const cue_track& t : read.tracks)
        for (const cue_index& x : t.indexes)
            last[x.file] = std::max(last[x.file], x.sectors);
    std::vector<long> bytes;
    for (std::size_t f = 0; f < read.files.size(); ++f) {
        const auto pick = static_cast<unsigned char>(text[(f * 7) % text.size()]);
        if (last[f] > 1000000000L)
            return false;  // sums of such lengths would not fit
        const long whole = last[f] + 1 + (pick % 4 == 0 ? -1 : pick % 3);
        bytes.push_back(std::max(0L, whole) * 2352 + (pick % 5 == 0 ? 0 : pick * 9));
    }
    joined = read;
    const file_join_result r = join_sheet_files(joined, bytes, sector_rounding::nearest);
    if (r.error.has_value()) {
        if (r.error->line < 1 || r.error->line > line_count(text) || r.error->text.empty())
            fail("a join refused on line %d: \"%s\"", r.error->line, r.error->text.c_str());
        return false;
    }
    std::vector<long> starts;
    long at = 0;
    for (const long b : bytes) {
        starts.push_back((at + 1176) / 2352);
        at += b;
    }
    long before = -1;
    for (std::size_t k = 0; k < read.tracks.size(); ++k)
        for (std::size_t i = 0; i < read.tracks[k].indexes.size(); ++i) {
            const cue_index& x = read.tracks[k].indexes[i];
            const long want = starts[x.file] + x.sectors;
            if (joined.tracks[k].indexes[i].sectors != want || want <= before ||
                x.sectors * 2352 >= bytes[x.file])
                fail("track %d: index %d joined at %ld, not %ld", read.tracks[k].number, x.number,
                     joined.tracks[k].indexes[i].sectors, want);
            before = want;
        }
    return true;
}

// The plans and length checks of a sheet of one stream.
void check_stream(const cue_sheet& sheet)
{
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
    const layout_text written = write_image_cue("image.wav", sheet.files.front().type, image);
    if (!written.error.empty())
        fail("the image sheet is refused: %s", written.error.c_str());
    const cue_parse_result back = parse_cue_sheet(written.text);
    if (!back.ok)
        fail("the image sheet does not read back: line %d: %s\n%s", back.error.line, back.error.text.c_str(),
             written.text.c_str());
    // A FLAC image is written as WAVE, as players and rippers expect.
    const cue_file_type read = sheet.files.front().type;
    const cue_file_type type = read == cue_file_type::flac ? cue_file_type::wave : read;
    if (back.sheet.files.front().type != type || back.sheet.tracks.size() != sheet.tracks.size())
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

using sheet_positions::index_at;
using sheet_positions::track_at;

// What a burner makes of a TOC of files laid end to end: per track the
// sector of those files where each index lies (INDEX 00 where audio of the
// files comes before INDEX 01).
std::vector<track_at> read_toc(const std::string& toc, const std::map<std::string, long>& file_start,
                               const std::map<std::string, long>& file_sectors)
{
    struct piece {
        long disc;  // where on the disc, silence counted
        long at;    // where in the files
        long length;
    };
    struct track_read {
        long start = 0;  // on the disc
        long one = -1;
        std::vector<long> later;
    };
    std::vector<piece> pieces;
    std::vector<track_read> read;
    long disc = 0;
    std::istringstream in(toc);
    std::string line;
    const auto msf = [](const std::string& t) {
        if (t == "0")
            return 0L;
        // A sheet's PREGAP may hold more minutes than an int.
        long m = 0;
        int s = 0;
        int f = 0;
        if (std::sscanf(t.c_str(), "%ld:%d:%d", &m, &s, &f) != 3)
            fail("TOC time %s", t.c_str());
        return (m * 60 + s) * 75 + f;
    };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "TRACK") {
            read.push_back({disc, -1, {}});
            continue;
        }
        if (read.empty())
            continue;
        track_read& t = read.back();
        std::string a;
        std::string b;
        if (keyword == "PREGAP") {
            words >> a;
            disc += msf(a);
            t.one = disc;
        } else if (keyword == "SILENCE") {
            words >> a;
            disc += msf(a);
        } else if (keyword == "FILE") {
            // A cdrdao string: \" and octal escapes.
            std::string name;
            std::size_t at = line.find('"') + 1;
            for (; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] != '\\') {
                    name += line[at];
                } else if (line[at + 1] == '"') {
                    name += '"';
                    ++at;
                } else {
                    name += static_cast<char>(std::stoi(line.substr(at + 1, 3), nullptr, 8));
                    at += 3;
                }
            }
            std::istringstream rest(line.substr(at + 1));
            rest >> a;
            if (a == "SWAP")
                rest >> a;
            const long from = msf(a);
            const long length = rest >> b ? msf(b) : file_sectors.at(name) - from;
            pieces.push_back({disc, file_start.at(name) + from, length});
            disc += length;
        } else if (keyword == "START") {
            t.one = words >> a ? t.start + msf(a) : disc;
        } else if (keyword == "INDEX") {
            words >> a;
            t.later.push_back(msf(a));
        }
    }
    const auto in_files = [&](long d) {
        for (const piece& p : pieces)
            if (d >= p.disc && d < p.disc + p.length)
                return p.at + d - p.disc;
        fail("a TOC index at %ld on the disc lies in no file", d);
    };
    std::vector<track_at> out;
    for (const track_read& t : read) {
        track_at a;
        long first_audio = -1;
        for (const piece& p : pieces)
            if (first_audio < 0 && p.disc >= t.start && p.length > 0)
                first_audio = p.disc;
        const long one = t.one >= 0 ? t.one : first_audio;
        if (first_audio >= 0 && first_audio < one)
            a.indexes.push_back({0, in_files(first_audio)});
        a.indexes.push_back({1, in_files(one)});
        for (std::size_t i = 0; i < t.later.size(); ++i)
            a.indexes.push_back({static_cast<int>(i) + 2, in_files(one + t.later[i])});
        out.push_back(a);
    }
    return out;
}

// A name made of a title and a performer stays in the folder its template
// names and works on any file system: no component climbs, is empty, ends in
// a blank or holds what FAT and NTFS refuse, a control or a bidirectional
// control.
void check_name_stays(const std::string& title, const std::string& performer)
{
    for (const char* name_template : {"%p/%n %t.wav", "%t/%p", "%p%t"}) {
        const std::string name = track_file_name(name_template, 7, title, performer);
        // An empty name the run refuses.
        if (name.empty())
            continue;
        if (name.front() == '/')
            fail("%s names no file below its folder: \"%s\"", name_template, name.c_str());
        std::size_t at = 0;
        while (at <= name.size()) {
            std::size_t end = name.find('/', at);
            if (end == std::string::npos)
                end = name.size();
            const std::string part = name.substr(at, end - at);
            if (part.empty() || part == "." || part == ".." || part.front() == ' ' || part.back() == ' ')
                fail("%s makes the component \"%s\" of \"%s\"", name_template, part.c_str(), name.c_str());
            for (std::size_t i = 0; i < part.size(); ++i) {
                const auto c = static_cast<unsigned char>(part[i]);
                const auto at1 = i + 1 < part.size() ? static_cast<unsigned char>(part[i + 1]) : 0;
                const auto at2 = i + 2 < part.size() ? static_cast<unsigned char>(part[i + 2]) : 0;
                const bool bidi = c == 0xE2 && ((at1 == 0x80 && at2 >= 0xAA && at2 <= 0xAE) ||
                                                (at1 == 0x81 && at2 >= 0xA6 && at2 <= 0xA9));
                if (c < 0x20 || c == 0x7F || std::strchr("\\:*?\"<>|", c) != nullptr || bidi)
                    fail("%s leaves byte %02x in \"%s\"", name_template, c, name.c_str());
            }
            at = end + 1;
        }
    }
}

// The sheet's tracks cut in both gap modes into files named by the template
// on its first line (when it is one), with silence before and after each, as
// a run cuts them. The cue sheet and TOC written of them, read back from the
// files' lengths, give every index of the sheet where it lies in the files:
// at its file's start, or that far past its first sector of audio and the
// silence before it; the audio before the first track's INDEX 01 as its
// INDEX 00 at the start.
void check_track_files(std::string_view text, const cue_sheet& sheet)
{
    for (const cue_track& t : sheet.tracks)
        check_name_stays(t.title, t.performer);
    std::string name_template(text.substr(0, text.find_first_of("\r\n")));
    if (!check_name_template(name_template, true).empty())
        name_template = "%n %p - %t.wav";
    const long last = sheet.tracks.back().indexes.back().sectors;
    if (last > 1000000000L)
        return;  // sums of such lengths would not fit
    const long image = last + 1 + static_cast<long>(text.size() % 100);
    const long lead = static_cast<long>(text.size() % 3);
    const long trail = static_cast<long>(text.size() % 2);
    for (const gap_mode mode : {gap_mode::append, gap_mode::prepend}) {
        const std::vector<cue_cut> plan = cue_cut_plan(sheet, mode);
        std::vector<written_track> files;
        std::map<std::string, long> start;
        std::map<std::string, long> sectors;
        long at = 0;
        bool quote = false;
        for (std::size_t k = 0; k < plan.size(); ++k) {
            const cue_track* t = nullptr;
            for (const cue_track& c : sheet.tracks)
                t = c.number == plan[k].track ? &c : t;
            written_track w;
            w.number = plan[k].track;
            w.file = track_file_name(name_template, w.number, t != nullptr ? t->title : "",
                                     t != nullptr && !t->performer.empty() ? t->performer : sheet.performer);
            for (const char c : w.file)
                if (c == '\n' || c == '\r')
                    fail("a track name with a line break: %s", w.file.c_str());
            quote = quote || w.file.find('"') != std::string::npos || w.file.empty();
            if (w.file.size() < 4 || w.file.compare(w.file.size() - 4, 4, ".wav") != 0)
                w.file += ".wav";
            w.from = plan[k].start;
            w.audio = (k + 1 < plan.size() ? plan[k + 1].start : image) - w.from;
            w.lead = lead;
            w.sectors = lead + w.audio + trail;
            if (!start.emplace(w.file, at).second)
                return;  // two tracks of one name: no sheet can tell them apart
            sectors[w.file] = w.sectors;
            at += w.sectors;
            files.push_back(w);
        }
        const disc_layout layout = layout_of_written(&sheet, files);
        const layout_text cue = write_track_cue(layout);
        const layout_text toc = write_track_toc(layout);
        // A name with a quote is the only thing the writers may refuse here.
        if (cue.error.empty() == quote || toc.error.empty() == quote)
            fail("gap mode %d: the track sheets: \"%s\" \"%s\"", static_cast<int>(mode), cue.error.c_str(),
                 toc.error.c_str());
        if (quote)
            return;
        for (const char c : toc.text)
            if (static_cast<unsigned char>(c) > 0x7E || (static_cast<unsigned char>(c) < 0x20 && c != '\n'))
                fail("a TOC byte outside printable ASCII");

        // Where each index must lie in the files laid end to end.
        const auto in_files = [&](long sector) {
            for (const written_track& w : files)
                if (sector >= w.from && sector < w.from + w.audio)
                    return start.at(w.file) + (sector == w.from ? 0 : lead + sector - w.from);
            fail("sector %ld in no file", sector);
        };
        std::vector<track_at> want;
        for (const cue_track& t : sheet.tracks) {
            track_at a{t.number, {}};
            for (const cue_index& x : t.indexes)
                a.indexes.push_back({x.number, in_files(x.sectors)});
            if (want.empty() && t.indexes.front().sectors > 0) {
                if (a.indexes.front().number == 0)
                    a.indexes.erase(a.indexes.begin());
                a.indexes.insert(a.indexes.begin(), {0, 0});
            }
            want.push_back(a);
        }
        const sheet_positions::read_result back =
            sheet_positions::read(cue.text, [&](const std::string& name) { return sectors.at(name); });
        if (!back.error.empty() || back.tracks != want)
            fail("gap mode %d: the written cue sheet does not give the sheet's indexes back: %s\n%s",
                 static_cast<int>(mode), back.error.c_str(), cue.text.c_str());
        std::vector<track_at> toc_want = want;
        for (track_at& t : toc_want)
            t.number = 0;
        if (read_toc(toc.text, start, sectors) != toc_want)
            fail("gap mode %d: the written TOC does not give the sheet's indexes back\n%s", static_cast<int>(mode),
                 toc.text.c_str());
        long added = 0;
        for (const layout_track& t : layout.tracks)
            added += t.pregap + t.postgap;
        if (check_red_book(disc_tracks_of_layout(layout)).total_sectors != at + added)
            fail("gap mode %d: the tracks do not add up to the files and their gaps", static_cast<int>(mode));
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
    cue_sheet joined;
    if (!check_join(text, r.sheet, joined))
        return 0;
    check_stream(joined);
    check_round_trip(joined);
    check_track_files(text, joined);
    return 0;
}
