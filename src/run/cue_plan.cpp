#include "run/cue_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/streams.h"
#include "base/cd.h"
#include "base/error.h"
#include "base/messages.h"
#include "flac/flac_decoder.h"
#include "flac/flac_sheet.h"
#include "layout/file_join.h"
#include "layout/sheet_text.h"
#include "run/joined_inputs.h"

namespace {

// Far more than 99 tracks of text: a larger file is not a cue sheet, and
// reading a device such as /dev/zero must end.
constexpr std::size_t longest_sheet = 1 << 20;

bool sheet_on_stdin(const char* sheet)
{
    return std::strcmp(sheet, "-") == 0;
}

const char* shown_sheet(const char* sheet)
{
    return sheet_on_stdin(sheet) ? "(stdin)" : sheet;
}

const char* shown_input(const settings_record& s)
{
    return s.infile != nullptr ? s.infile : "(stdin)";
}

[[noreturn]] void sheet_fault(const char* sheet, int line, const std::string& text)
{
    const std::string where = "cue sheet " + std::string(shown_sheet(sheet)) + " line " + std::to_string(line) + ": ";
    content_error(where.c_str(), text.c_str());
}

std::string read_sheet(const char* name)
{
    const bool from_stdin = sheet_on_stdin(name);
    errno = 0;
    std::FILE* f = from_stdin ? stdin : std::fopen(name, "rb");
    if (f == nullptr)
        error_exit(kind_stream, "reading cue sheet ", name);
    std::string text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0 && text.size() <= longest_sheet)
        text.append(block, got);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    if (!from_stdin)
        std::fclose(f);
    if (failed) {
        errno = err;
        error_exit(kind_stream, "reading cue sheet ", shown_sheet(name));
    }
    if (text.size() > longest_sheet)
        content_error("cue sheet too large (more than 1 MiB): ", shown_sheet(name));
    return text;
}

// A FLAC file given as the sheet carries it: in a CUESHEET tag as a ripper
// wrote it, with its titles, or in a CUESHEET block with the file's tags.
bool sheet_in_flac(const char* name)
{
    if (sheet_on_stdin(name))
        return false;
    struct stat st {};
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    char head[4];
    const ssize_t got = fd < 0 ? -1 : pread(fd, head, sizeof head, 0);
    if (fd >= 0)
        close(fd);
    return got == 4 && starts_as_flac(std::string_view(head, 4));
}

struct carried_sheet {
    std::string text;
    std::vector<std::string> tags;
};

carried_sheet sheet_of_flac(const char* name)
{
    errno = 0;
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        error_exit(kind_stream, "reading cue sheet ", name);
    flac_decoder d;
    const bool opened = d.open(fd);
    close(fd);
    if (!opened) {
        errno = d.error().system_error;
        error_exit(kind_stream, ("reading cue sheet " + std::string(name) + ": " + flac_error_text(d.error())).c_str(),
                   nullptr);
    }
    const flac_metadata& m = d.metadata();
    carried_sheet c{{}, m.comments};
    const char* slash = std::strrchr(name, '/');
    const std::string file = slash != nullptr ? slash + 1 : name;
    if (const std::optional<std::string> tag = flac_comment(m.comments, "CUESHEET"))
        c.text = *tag;
    else if (m.cue_sheet && m.cue_sheet->tracks.size() > 1)
        c.text = flac_sheet_text(*m.cue_sheet, m.info.sample_rate, file, m.comments);
    else
        content_error("cue sheet ", (std::string(name) + ": the FLAC file carries none (no CUESHEET tag or block)").c_str());
    return c;
}

// What the sheet does not say of the disc, the FLAC file's tags may.
void take_disc_tags(cue_sheet& sheet, const std::vector<std::string>& tags)
{
    const auto tag = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (const std::optional<std::string> v = flac_comment(tags, n); v && !v->empty())
                return *v;
        return std::string();
    };
    if (sheet.title.empty())
        sheet.title = tag({"ALBUM"});
    if (sheet.performer.empty())
        sheet.performer = tag({"ALBUMARTIST", "ARTIST"});
    for (const char* name : {"DATE", "GENRE"}) {
        const std::string value = tag({name});
        if (!value.empty() && remark_value(sheet.remarks, name).empty())
            sheet.remarks.push_back({name, value, true});
    }
}

// The sheet names its image relative to its own folder.
std::string image_path(const char* sheet, const std::string& file)
{
    if (!file.empty() && file.front() == '/')
        return file;
    const char* slash = std::strrchr(sheet, '/');
    if (slash == nullptr)
        return file;
    return std::string(sheet, static_cast<std::size_t>(slash - sheet + 1)) + file;
}

// A FILE name read from other bytes than its text's may name its file by
// those bytes, as this program writes a name that is not UTF-8: a file so
// named is the one the sheet holds byte for byte, so it is taken first. The
// lines of the FILEs so named.
std::vector<int> name_files_by_bytes(const char* sheet, cue_sheet& cue, const sheet_text& text)
{
    const std::vector<std::string> bytes = file_names_as_bytes(cue, text);
    std::vector<int> lines;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        struct stat st {};
        if (!bytes[i].empty() && stat(image_path(sheet, bytes[i]).c_str(), &st) == 0) {
            cue.files[i].name = bytes[i];
            lines.push_back(cue.files[i].line);
        }
    }
    return lines;
}

// Windows-1252 was a guess: said once, unless every line it read was a FILE
// found by its bytes instead.
void warn_of_cp1252(messages& m, const sheet_text& text, const std::vector<int>& named_by_bytes)
{
    if (!text.read_as_cp1252)
        return;
    for (const sheet_line& l : text.converted) {
        if (std::find(named_by_bytes.begin(), named_by_bytes.end(), l.number) == named_by_bytes.end()) {
            msg(m, "Cue sheet is not UTF-8: read as Windows-1252 (--cuecharset names another)\n");
            return;
        }
    }
}

void take_format(settings_record& s, cue_file_type type)
{
    switch (type) {
    case cue_file_type::wave:
        s.informat = fmt_wav;
        s.in_little = 1;
        break;
    case cue_file_type::binary:
        s.informat = fmt_raw;
        s.in_little = 1;
        break;
    case cue_file_type::motorola:
        s.informat = fmt_raw;
        s.in_little = 0;
        break;
    case cue_file_type::flac:
        // An input read as wav is decoded when it is FLAC.
        s.informat = fmt_wav;
        s.in_little = 1;
        break;
    }
}

// The sheet's one image file, read by its FILE's type.
bool image_of_type(const settings_record& s, const layout_state& l, cue_file_type type)
{
    return s.cuesheet != nullptr && l.joined.empty() && l.sheet.files.front().type == type && s.informat == fmt_wav;
}

std::string file_fault(const char* sheet, const cue_file& file, const char* input, const char* what)
{
    return "cue sheet " + std::string(shown_sheet(sheet)) + " line " + std::to_string(file.line) + ": FILE " +
           input + what;
}

std::string image_fault(const settings_record& s, const layout_state& l, const char* what)
{
    return file_fault(s.cuesheet, l.sheet.files.front(), shown_input(s), what);
}

const char* const not_wav = " is WAVE but neither a wav file (RIFF, RF64 or BW64) nor FLAC";
const char* const not_flac = " is FLAC but not a FLAC file";

}  // namespace

// The first four bytes of the input (fewer when it is shorter), read where
// they lie without moving or buffering the input, or "?" where that cannot be
// done: a pipe or FIFO, whose head the run checks as it reads it.
std::string input_head(const char* infile)
{
    char head[4];
    if (infile != nullptr) {
        // A FIFO is not even opened: a writer waiting on it would take that
        // for the reader, and lose its data when it closes.
        struct stat st {};
        if (stat(infile, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
            return "?";  // the run reports a missing file when it opens the input
        const int fd = open(infile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return "?";
        const bool sized = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
        const ssize_t got = sized ? pread(fd, head, sizeof head, 0) : -1;
        close(fd);
        return got < 0 ? "?" : std::string(head, static_cast<std::size_t>(got));
    }
    if (stream_remaining(stdin) < 0)
        return "?";
    const long at = std::ftell(stdin);
    const ssize_t got = at < 0 ? -1 : pread(fileno(stdin), head, sizeof head, at);
    return got < 0 ? "?" : std::string(head, static_cast<std::size_t>(got));
}

namespace {

// A sheet of many FILEs: each file an input in the format its type says, the
// files measured and laid end to end.
void join_files_of(settings_record& s, layout_state& l, messages& m)
{
    if (s.infile != nullptr || s.stdin_named)
        error_exit(kind_usage, "--cuesheet: a sheet of many FILEs names its inputs, so none may be given", nullptr);
    for (const cue_file& f : l.sheet.files) {
        settings_record as_typed = s;
        if (!s.informat_set)
            take_format(as_typed, f.type);
        input_spec in;
        in.named = true;
        in.name = image_path(s.cuesheet, f.name);
        in.format = as_typed.informat;
        in.little = as_typed.in_little != 0;
        in.noconvert = s.noconvert != 0;
        if (f.type == cue_file_type::wave && in.format == fmt_wav)
            in.not_framed = file_fault(s.cuesheet, f, in.name.c_str(), not_wav);
        if (f.type == cue_file_type::flac && in.format == fmt_wav)
            in.not_flac = file_fault(s.cuesheet, f, in.name.c_str(), not_flac);
        l.joined.push_back(std::move(in));
    }
    l.joined_bytes = check_joined_inputs(l.joined);
    const file_join_result joined = join_sheet_files(l.sheet, l.joined_bytes, sector_rounding::nearest);
    if (joined.error.has_value())
        sheet_fault(s.cuesheet, joined.error->line, joined.error->text);
    print_moved_starts(m, l.joined, joined.moved);
    // The stream is in the first file's byte order, as the chain takes it.
    s.informat = l.joined.front().format;
    s.in_little = l.joined.front().little ? 1 : 0;
}

}  // namespace

void load_cue_sheet(settings_record& s, layout_state& l, messages& m)
{
    if (s.cuesheet == nullptr) {
        if (s.cuecharset != nullptr)
            error_exit(kind_usage, "--cuecharset is for the sheet of --cuesheet", nullptr);
        return;
    }
    if (s.ncuts != 0)
        error_exit(kind_usage, "--cuesheet and --cut can not be used together", nullptr);
    if (s.gaps == gap_mode::middle)
        error_exit(kind_usage, "--gaps middle is for --silencetracks, not for --cuesheet", nullptr);
    if (sheet_on_stdin(s.cuesheet) && s.stdin_named)
        error_exit(kind_usage, "--cuesheet - reads the sheet from standard input: the input can not be - too",
                   nullptr);
    // An empty name would be the locale's character set: not what was asked.
    if (s.cuecharset != nullptr && (s.cuecharset[0] == '\0' || !charset_known(s.cuecharset)))
        error_exit(kind_usage, "--cuecharset: the C library knows no character set ", s.cuecharset);
    const bool in_flac = sheet_in_flac(s.cuesheet);
    const carried_sheet carried = in_flac ? sheet_of_flac(s.cuesheet) : carried_sheet{read_sheet(s.cuesheet), {}};
    const sheet_text text = decode_sheet(carried.text, in_flac ? nullptr : s.cuecharset);
    if (!text.ok)
        sheet_fault(s.cuesheet, text.error.line, text.error.text);
    cue_parse_result parsed = parse_cue_sheet(text.text);
    if (!parsed.ok) {
        warn_of_cp1252(m, text, {});
        sheet_fault(s.cuesheet, parsed.error.line, parsed.error.text);
    }
    l.from_sheet = true;
    l.cuts_by_sheet = true;
    l.sheet = std::move(parsed.sheet);
    // A FLAC file's sheet names no file but it.
    warn_of_cp1252(m, text, in_flac ? std::vector<int>() : name_files_by_bytes(s.cuesheet, l.sheet, text));
    if (in_flac) {
        // The FLAC file is the one image of the sheet it carries.
        if (l.sheet.files.size() > 1)
            content_error("cue sheet ", (std::string(s.cuesheet) + ": the sheet the FLAC file carries names more "
                                         "than one FILE").c_str());
        take_disc_tags(l.sheet, carried.tags);
    }
    if (l.sheet.files.size() > 1) {
        join_files_of(s, l, m);
    } else {
        if (!s.informat_set)
            take_format(s, l.sheet.files.front().type);
        if (s.infile == nullptr && !s.stdin_named) {
            // A sheet a FLAC file carries is of that file, whatever its FILE says.
            l.image = in_flac ? std::string(s.cuesheet) : image_path(s.cuesheet, l.sheet.files.front().name);
            s.infile = l.image.c_str();
        }
    }

    for (const cue_cut& c : cue_cut_plan(l.sheet, s.gaps)) {
        l.track_numbers.push_back(c.track);
        l.track_starts.push_back(c.start);
    }
    // The tracks' starts, and the input's end for the last one to end at.
    s.ncuts = static_cast<int>(l.track_starts.size()) + 1;
}

void check_cue_input(const settings_record& s, layout_state& l, long insize)
{
    if (s.cuesheet == nullptr)
        return;
    // The format first: an image of another format than its type says has
    // no size to check the sheet against. Rippers' sheets often say WAVE
    // for a FLAC file.
    const bool wave = image_of_type(s, l, cue_file_type::wave);
    const bool flac = image_of_type(s, l, cue_file_type::flac);
    if (wave || flac) {
        const std::string head = input_head(s.infile);
        l.image_head_unread = head == "?";
        const bool is_flac = head == "fLaC";
        const bool is_wav = head == "RIFF" || head == "RF64" || head == "BW64";
        if (!l.image_head_unread && wave && !is_wav && !is_flac)
            content_error(image_fault(s, l, not_wav).c_str(), nullptr);
        if (!l.image_head_unread && flac && !is_flac)
            content_error(image_fault(s, l, not_flac).c_str(), nullptr);
    }
    if (insize >= 0) {
        const long sectors = (insize + sector_bytes - 1) / sector_bytes;
        if (const std::optional<cue_error> e = check_cue_length(l.sheet, sectors))
            sheet_fault(s.cuesheet, e->line, e->text);
    }
}

std::string unread_wave_fault(const settings_record& s, const layout_state& l)
{
    return image_of_type(s, l, cue_file_type::wave) && l.image_head_unread ? image_fault(s, l, not_wav)
                                                                             : std::string();
}

std::string unread_flac_fault(const settings_record& s, const layout_state& l)
{
    return image_of_type(s, l, cue_file_type::flac) && l.image_head_unread ? image_fault(s, l, not_flac)
                                                                             : std::string();
}

void check_tracks_reached(const settings_record& s, const layout_state& l, long cd_bytes)
{
    if (s.cuesheet == nullptr)
        return;
    // Only an input unsized at the start can end before a track: a sized
    // one was checked against the sheet then.
    const long sectors = (cd_bytes + sector_bytes - 1) / sector_bytes;
    const std::vector<cue_cut> plan = cue_cut_plan(l.sheet, s.gaps);
    for (const cue_cut& c : plan) {
        if (c.start < sectors)
            continue;
        char text[96];
        std::snprintf(text, sizeof text, "cue sheet tracks %02li to %02li start after the input's end",
                      static_cast<long>(c.track), static_cast<long>(plan.back().track));
        errno = 0;
        error_exit(kind_stream, text, nullptr);
    }
}
