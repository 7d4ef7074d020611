#include "run/track_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/cd.h"
#include "base/error.h"
#include "layout/cue_writer.h"
#include "layout/red_book.h"
#include "layout/sheet_names.h"
#include "layout/toc_writer.h"
#include "layout/track_names.h"
#include "silence/track_plan.h"

namespace {

// How many track files the run may open: the tracks between its cut
// numbers, or the one output of a run without them.
int planned_tracks(const settings_record& s)
{
    if (!named_output(s))
        return 0;
    return s.ncuts == 0 ? 1 : s.ncuts - 1;
}

const cue_track* sheet_track(const layout_state& l, int number)
{
    if (!l.from_sheet)
        return nullptr;
    for (const cue_track& t : l.sheet.tracks)
        if (t.number == number)
            return &t;
    return nullptr;
}

// A sheet that names its performer once, for the disc, names it for every track.
std::string track_performer(const layout_state& l, const cue_track* t)
{
    if (t != nullptr && !t->performer.empty())
        return t->performer;
    return l.from_sheet ? l.sheet.performer : std::string();
}

cue_file_type output_file_type(const settings_record& s)
{
    if (s.outformat == fmt_wav)
        return cue_file_type::wave;
    if (s.outformat == fmt_raw && s.out_little)
        return cue_file_type::binary;
    return cue_file_type::motorola;
}

disc_fields disc_of(const layout_state& l)
{
    return {l.sheet.catalog, l.sheet.title, l.sheet.performer, l.sheet.songwriter};
}

track_entry entry_of(const settings_record& s, const layout_state& l, int number, const std::string& file,
                     long sectors)
{
    track_entry e;
    e.number = number;
    e.file = file;
    e.type = output_file_type(s);
    e.sectors = sectors;
    if (const cue_track* t = sheet_track(l, number)) {
        e.pregap = t->pregap;
        e.postgap = t->postgap;
        e.title = t->title;
        e.performer = t->performer;
        e.songwriter = t->songwriter;
        e.isrc = t->isrc;
        e.flags = t->flags;
    }
    return e;
}

std::string working_folder()
{
    char buffer[PATH_MAX];
    errno = 0;
    if (getcwd(buffer, sizeof buffer) == nullptr)
        error_exit(kind_stream, "finding the working folder", nullptr);
    return buffer;
}

// The entries with their files named as the sheet at `sheet` must name them.
std::vector<track_entry> named_from(std::vector<track_entry> entries, const char* sheet, const char* option)
{
    const std::string cwd = working_folder();
    for (track_entry& e : entries) {
        const sheet_name n = sheet_file_name(e.file, sheet, cwd);
        if (!n.error.empty())
            error_exit(kind_usage, option, (": " + n.error).c_str());
        e.file = n.name;
    }
    return entries;
}

struct sheet_kind {
    const char* option;
    const char* shown;
    layout_text (*write)(const disc_fields&, const std::vector<track_entry>&);
};

const sheet_kind cue_kind{"--writecue", "Wrote cue sheet:   ", write_track_cue};
const sheet_kind toc_kind{"--writetoc", "Wrote TOC file:    ", write_track_toc};

layout_text sheet_text(const sheet_kind& k, const char* path, const layout_state& l,
                       const std::vector<track_entry>& entries)
{
    const layout_text t = k.write(disc_of(l), named_from(entries, path, k.option));
    if (!t.error.empty())
        error_exit(kind_usage, k.option, (": " + t.error).c_str());
    return t;
}

void write_text_file(const char* path, const std::string& text, bool noclobber)
{
    errno = 0;
    // "x": a file that appeared since the check is not overwritten either.
    std::FILE* f = std::fopen(path, noclobber ? "wbx" : "wb");
    if (f == nullptr)
        error_exit(kind_stream, "opening file ", path);
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int err = errno;
    if (std::fclose(f) != 0 || !written) {
        errno = written ? errno : err;
        error_exit(kind_stream, "writing ", path);
    }
}

void refuse_existing(const std::string& name)
{
    struct stat st {};
    // lstat: a dangling link is a name that a write would go through.
    if (!name.empty() && lstat(name.c_str(), &st) == 0) {
        errno = 0;
        error_exit(kind_stream, "file exists: ", name.c_str());
    }
}


bool same_regular_file(const char* a, const char* b)
{
    struct stat sa {};
    struct stat sb {};
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool names_file(const char* path, const std::string& other)
{
    if (other.empty())
        return false;
    const std::string cwd = working_folder();
    return lexical_absolute(path, cwd) == lexical_absolute(other, cwd) || same_regular_file(path, other.c_str());
}

// A sheet written over a track, the other sheet or the plot would destroy
// what it describes; over the input, the recording itself.
void refuse_sheet_over_outputs(const settings_record& s, const layout_state& l, const sheet_kind& k,
                               const char* path, int count)
{
    for (int i = 1; i <= count; ++i) {
        const std::string track = output_track_file(s, l, i);
        if (names_file(path, track))
            error_exit(kind_usage, k.option, (" names the output file " + track).c_str());
    }
    const char* other = &k == &cue_kind ? s.writetoc : s.writecue;
    const char* other_option = &k == &cue_kind ? "--writetoc" : "--writecue";
    if (other != nullptr && names_file(path, other))
        error_exit(kind_usage, k.option, (" names the file of " + std::string(other_option)).c_str());
    if (s.silenceplot != nullptr && names_file(path, s.silenceplot))
        error_exit(kind_usage, k.option, " names the file of --silenceplot");
    for (const char* input : {s.infile, s.cuesheet}) {
        if (input != nullptr && names_file(path, input)) {
            errno = 0;
            error_exit(kind_stream, "output file is the input file: ", path);
        }
    }
}

cue_file_type input_file_type(const settings_record& s)
{
    if (s.informat == fmt_wav)
        return cue_file_type::wave;
    if (s.informat == fmt_raw && s.in_little)
        return cue_file_type::binary;
    return cue_file_type::motorola;
}

const sheet_kind* const sheet_kinds[] = {&cue_kind, &toc_kind};

const char* sheet_path(const settings_record& s, const sheet_kind& k)
{
    return &k == &cue_kind ? s.writecue : s.writetoc;
}

// The text of a sheet of the input image, or the refusal of its name.
layout_text image_text(const settings_record& s, const sheet_kind& k, const std::vector<image_track>& tracks,
                       long image_sectors)
{
    const char* path = sheet_path(s, k);
    const sheet_name n = sheet_file_name(s.infile, path, working_folder());
    if (!n.error.empty())
        error_exit(kind_usage, k.option, (": " + n.error).c_str());
    const cue_file_type type = input_file_type(s);
    const layout_text t = &k == &cue_kind ? write_image_cue(n.name, type, tracks)
                                          : write_image_toc(n.name, type, tracks, image_sectors);
    if (!t.error.empty())
        error_exit(kind_usage, k.option, (": " + t.error).c_str());
    return t;
}

bool describes_image(const settings_record& s)
{
    return s.silencetracks != 0 && (s.writecue != nullptr || s.writetoc != nullptr);
}

}  // namespace

int output_track_number(const layout_state& l, int index)
{
    if (index >= 1 && static_cast<std::size_t>(index) <= l.track_numbers.size())
        return l.track_numbers[static_cast<std::size_t>(index) - 1];
    return index;
}

std::string output_track_file(const settings_record& s, const layout_state& l, int index)
{
    const int number = output_track_number(l, index);
    if (s.name != nullptr) {
        const cue_track* t = sheet_track(l, number);
        return track_file_name(s.name, number, t != nullptr ? t->title : "", track_performer(l, t));
    }
    if (s.outfile == nullptr)
        return {};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%02i", number);
    return s.outfile + std::string(suffix);
}

bool writes_track_files(const settings_record& s)
{
    return named_output(s) && s.silencecuts == 0;
}

void check_track_outputs(const settings_record& s, const layout_state& l)
{
    if (s.name != nullptr && s.outfile != nullptr)
        error_exit(kind_usage, "--name and an output file name can not be used together", nullptr);
    const int count = planned_tracks(s);
    if (s.name != nullptr) {
        const std::string e = check_name_template(s.name, count > 1);
        if (!e.empty())
            error_exit(kind_usage, "--name: ", e.c_str());
        // The text of a silence mode is no audio format.
        const std::string f = s.silencecuts == 0 ? check_name_format(s.name, s.outformat) : std::string();
        if (!f.empty())
            error_exit(kind_usage, f.c_str(), nullptr);
    }
    const std::vector<std::pair<const sheet_kind*, const char*>> sheets = {{&cue_kind, s.writecue},
                                                                           {&toc_kind, s.writetoc}};
    for (const auto& [kind, path] : sheets) {
        if (path == nullptr)
            continue;
        if (std::strcmp(path, "-") == 0)
            error_exit(kind_usage, kind->option, " takes a file name, not -");
        // A silence-tracks analysis describes its input image instead; that
        // mode writes its own sheets.
        if (!writes_track_files(s) && s.silencetracks == 0)
            error_exit(kind_usage, kind->option, " needs a run that writes track files (--outfile or --name)");
        refuse_sheet_over_outputs(s, l, *kind, path, count);
    }
    if (describes_image(s)) {
        if (s.infile == nullptr)
            error_exit(kind_usage, "--writecue and --writetoc with --silencetracks need an input file, "
                                   "not standard input", nullptr);
        // Its name and type are known now: one track stands for the plan.
        for (const sheet_kind* k : sheet_kinds)
            if (sheet_path(s, *k) != nullptr)
                image_text(s, *k, {{1, 0, 0}}, 1);
    }
    if (writes_track_files(s) && (s.writecue != nullptr || s.writetoc != nullptr)) {
        if (s.writetoc != nullptr && output_file_type(s) == cue_file_type::binary)
            error_exit(kind_usage, "--writetoc: cdrdao reads raw tracks as big endian only (leave out -o)",
                       nullptr);
        // The names and texts are known now: a sheet that cannot be written
        // is refused before any audio is.
        std::vector<track_entry> planned;
        for (int i = 1; i <= count; ++i)
            planned.push_back(entry_of(s, l, output_track_number(l, i), output_track_file(s, l, i), 0));
        for (const auto& [kind, path] : sheets)
            if (path != nullptr)
                sheet_text(*kind, path, l, planned);
    }
    if (s.noclobber) {
        for (int i = 1; i <= count; ++i)
            refuse_existing(output_track_file(s, l, i));
        for (const char* path : {s.writecue, s.writetoc, s.silenceplot})
            if (path != nullptr)
                refuse_existing(path);
    }
}

void note_track_file(const settings_record& s, layout_state& l, int index, const std::string& file,
                     long data_bytes)
{
    if (!writes_track_files(s) || (s.writecue == nullptr && s.writetoc == nullptr))
        return;
    // A partial last sector still takes a whole sector on the disc.
    const long sectors = (data_bytes + sector_bytes - 1) / sector_bytes;
    l.written.push_back(entry_of(s, l, output_track_number(l, index), file, sectors));
}

void write_track_sheets(const settings_record& s, const layout_state& l)
{
    // A silence-tracks analysis writes no track files: the sheets it is
    // given describe its input image, and that mode writes them itself.
    if (!writes_track_files(s) || (s.writecue == nullptr && s.writetoc == nullptr))
        return;
    if (l.written.empty() || (l.written.size() == 1 && l.written.front().number == 0)) {
        msg("No track written: no cue sheet or TOC file written\n");
        return;
    }
    if (s.writecue != nullptr) {
        write_text_file(s.writecue, sheet_text(cue_kind, s.writecue, l, l.written).text, s.noclobber);
        msg("%s%s\n", cue_kind.shown, s.writecue);
    }
    if (s.writetoc != nullptr) {
        write_text_file(s.writetoc, sheet_text(toc_kind, s.writetoc, l, l.written).text, s.noclobber);
        msg("%s%s\n", toc_kind.shown, s.writetoc);
    }
    for (const std::string& line : red_book_messages(check_red_book(disc_tracks_of_files(l.written))))
        msg("%s", line.c_str());
}

void check_image_input(const settings_record& s, bool cd_audio_on_disk)
{
    if (describes_image(s) && !cd_audio_on_disk)
        error_exit(kind_usage, s.writecue != nullptr ? "--writecue" : "--writetoc",
                   ": the input is not CD audio as it lies on disk (16-bit stereo PCM at 44100 Hz), "
                   "so no sheet can describe it");
}

void write_image_sheets(const settings_record& s, const track_plan& plan)
{
    if (!describes_image(s))
        return;
    std::vector<image_track> tracks;
    int number = 0;
    for (const plan_track& p : image_tracks(plan, s.gaps)) {
        image_track t;
        t.number = ++number;
        // A cut always lies in the gap before the sound it opens.
        t.index1 = static_cast<long>(p.sound_start > p.cut ? p.sound_start : p.cut);
        t.index0 = p.gap_start >= 0 ? static_cast<long>(p.gap_start) : t.index1;
        tracks.push_back(t);
    }
    const long sectors = static_cast<long>(plan.input_sectors);
    for (const sheet_kind* k : sheet_kinds) {
        const char* path = sheet_path(s, *k);
        if (path == nullptr)
            continue;
        write_text_file(path, image_text(s, *k, tracks, sectors).text, s.noclobber);
        msg("%s%s\n", k->shown, path);
    }
    for (const std::string& line : red_book_messages(check_red_book(disc_tracks_of_image(tracks, sectors))))
        msg("%s", line.c_str());
}
