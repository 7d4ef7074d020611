#include "run/track_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/cd.h"
#include "base/digits.h"
#include "base/error.h"
#include "base/messages.h"
#include "base/whole_file.h"
#include "layout/cue_writer.h"
#include "layout/red_book.h"
#include "layout/sheet_names.h"
#include "layout/toc_writer.h"
#include "layout/track_names.h"
#include "layout/track_tags.h"
#include "run/cue_plan.h"
#include "silence/track_plan.h"

namespace {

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
    // Players and rippers expect WAVE for FLAC files too.
    if (s.outformat == fmt_wav || s.outformat == fmt_flac)
        return cue_file_type::wave;
    if (s.outformat == fmt_raw && s.out_little)
        return cue_file_type::binary;
    return cue_file_type::motorola;
}

// A track file with the input's sectors it holds: from its cut, as many
// as its length without the silence around them.
written_track written_of(const settings_record& s, const layout_state& l, int index, const std::string& file,
                         long data_bytes)
{
    written_track w;
    w.number = output_track_number(l, index);
    w.file = file;
    w.type = output_file_type(s);
    // A partial last sector still takes a whole sector on the disc.
    w.sectors = (data_bytes + sector_bytes - 1) / sector_bytes;
    w.lead = s.startsilence / sector_bytes;
    const long audio = data_bytes - s.startsilence - s.endsilence;
    w.audio = audio > 0 ? (audio + sector_bytes - 1) / sector_bytes : 0;
    if (index >= 1 && static_cast<std::size_t>(index) <= l.track_starts.size())
        w.from = l.track_starts[static_cast<std::size_t>(index) - 1];
    return w;
}

disc_layout layout_of(const layout_state& l, const std::vector<written_track>& files)
{
    return layout_of_written(l.from_sheet ? &l.sheet : nullptr, files);
}

std::string working_folder()
{
    char buffer[PATH_MAX];
    errno = 0;
    if (getcwd(buffer, sizeof buffer) == nullptr)
        error_exit(kind_stream, "finding the working folder", nullptr);
    return buffer;
}

// The layout with its files named as the sheet at `sheet` must name them.
disc_layout named_from(disc_layout layout, const char* sheet, const char* option)
{
    const std::string cwd = working_folder();
    for (layout_file& f : layout.files) {
        const sheet_name n = sheet_file_name(f.name, sheet, cwd);
        if (!n.error.empty())
            error_exit(kind_usage, option, (": " + n.error).c_str());
        f.name = n.name;
    }
    return layout;
}

struct sheet_kind {
    const char* option;
    const char* shown;
    layout_text (*write)(const disc_layout&);
};

const sheet_kind cue_kind{"--writecue", "Wrote cue sheet:   ", write_track_cue};
const sheet_kind toc_kind{"--writetoc", "Wrote TOC file:    ", write_track_toc};

layout_text sheet_text(const sheet_kind& k, const char* path, const disc_layout& layout)
{
    const layout_text t = k.write(named_from(layout, path, k.option));
    if (!t.error.empty())
        error_exit(kind_usage, k.option, (": " + t.error).c_str());
    return t;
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
    if (s.image != nullptr)
        return s.image;
    const int number = output_track_number(l, index);
    if (s.name != nullptr) {
        const cue_track* t = sheet_track(l, number);
        return track_file_name(s.name, number, t != nullptr ? t->title : "", track_performer(l, t));
    }
    if (s.outfile == nullptr)
        return {};
    std::string file = s.outfile;
    file += '.';
    return file + two_digits(number);
}

bool writes_track_files(const settings_record& s)
{
    return named_output(s) && s.silencecuts == 0;
}

std::vector<std::string> output_track_tags(const settings_record& s, const layout_state& l, int index)
{
    const std::vector<std::string> run_tags(s.tags.begin(), s.tags.end());
    const cue_sheet* sheet = l.from_sheet ? &l.sheet : nullptr;
    // The one file of --image holds every track: it is tagged as the disc.
    if (s.image != nullptr)
        return track_tags(sheet, {}, run_tags);
    track_place place;
    if (l.from_sheet) {
        place.number = output_track_number(l, index);
        place.track = sheet_track(l, place.number);
        place.total = static_cast<int>(l.sheet.tracks.size());
    } else if (s.ncuts != 0) {
        place.number = index;
        place.total = s.ncuts - 1;
    }
    return track_tags(sheet, place, run_tags);
}

int planned_tracks(const settings_record& s)
{
    if (!named_output(s))
        return 0;
    return s.ncuts == 0 || s.image != nullptr ? 1 : s.ncuts - 1;
}

namespace {

// The one file of --image: exactly as named, of the run's audio.
void check_image_name(const settings_record& s)
{
    if (s.image == nullptr)
        return;
    if (s.outfile != nullptr || s.name != nullptr)
        error_exit(kind_usage, "--image names the one output file: not with -w, an output file name or --name",
                   nullptr);
    if (std::strcmp(s.image, "-") == 0)
        error_exit(kind_usage, "--image takes a file name, not -", nullptr);
    if (s.silencecuts)
        error_exit(kind_usage, "--image writes the audio: not with --silencecuts, --silenceinfo or --silencetracks",
                   nullptr);
    const std::string f = check_name_format(s.image, s.outformat);
    if (!f.empty())
        error_exit(kind_usage, ("--image" + f.substr(std::strlen("--name"))).c_str(), nullptr);
}

void refuse_long_component(const std::string& name, const std::string& what)
{
    std::size_t component = 0;
    for (const char c : name) {
        component = c == '/' ? 0 : component + 1;
        if (component > longest_name_component)
            error_exit(kind_usage,
                       (what + " has a component of more than " + std::to_string(longest_name_component) +
                        " bytes: ")
                           .c_str(),
                       name.c_str());
    }
}

}  // namespace

void check_track_names(const settings_record& s, const layout_state& l)
{
    check_image_name(s);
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
    for (int i = 1; i <= count; ++i) {
        const std::string name = output_track_file(s, l, i);
        char track[16];
        std::snprintf(track, sizeof track, "%02i", output_track_number(l, i));
        if (name.empty() || name == "/")
            error_exit(kind_usage, "--name makes an empty name for track ", track);
        refuse_long_component(name, "the name of track " + std::string(track));
    }
    // The sheets and the plot are written last: a name the file system
    // cannot take would fail only after every track is written.
    const std::pair<const char*, const char*> others[] = {
        {"--writecue", s.writecue}, {"--writetoc", s.writetoc}, {"--silenceplot", s.silenceplot}};
    for (const auto& [option, path] : others)
        if (path != nullptr)
            refuse_long_component(path, "the name of " + std::string(option));
}

void check_track_outputs(const settings_record& s, const layout_state& l)
{
    const int count = planned_tracks(s);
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
    }
    if (describes_image(s)) {
        if (s.join)
            error_exit(kind_usage, "--writecue and --writetoc with --silencetracks describe the one input "
                                   "file: not one of --join (--image writes one)", nullptr);
        if (s.infile == nullptr)
            error_exit(kind_usage, "--writecue and --writetoc with --silencetracks need an input file, "
                                   "not standard input", nullptr);
        // cdrdao reads no FLAC: a TOC could not name the image.
        if (s.writetoc != nullptr && s.informat == fmt_wav && input_head(s.infile) == "fLaC")
            error_exit(kind_usage, "--writetoc: cdrdao reads no FLAC image (decode it to wav for a TOC)", nullptr);
        // Its name and type are known now: one track stands for the plan.
        for (const sheet_kind* k : sheet_kinds)
            if (sheet_path(s, *k) != nullptr)
                image_text(s, *k, {{1, 0, 0}}, 1);
    }
    if (writes_track_files(s) && (s.writecue != nullptr || s.writetoc != nullptr)) {
        if (s.writetoc != nullptr && output_file_type(s) == cue_file_type::binary)
            error_exit(kind_usage, "--writetoc: cdrdao reads raw tracks as big endian only (leave out -o)",
                       nullptr);
        if (s.writetoc != nullptr && s.outformat == fmt_flac)
            error_exit(kind_usage, "--writetoc: cdrdao reads no FLAC tracks (write wav or cdr tracks for it)",
                       nullptr);
        // The names and texts are known now: a sheet that cannot be written
        // is refused before any audio is.
        // Each track as long as the cuts make it, the last one long enough
        // for every index of its sheet.
        std::vector<written_track> planned;
        for (int i = 1; i <= count; ++i) {
            written_track w = written_of(s, l, i, output_track_file(s, l, i), 0);
            const std::size_t next = static_cast<std::size_t>(i);
            w.audio = next < l.track_starts.size() && s.image == nullptr ? l.track_starts[next] - w.from : 1L << 40;
            w.sectors = w.lead + w.audio + s.endsilence / sector_bytes;
            planned.push_back(w);
        }
        const disc_layout plan = layout_of(l, planned);
        for (const auto& [kind, path] : sheets)
            if (path != nullptr)
                sheet_text(*kind, path, plan);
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
    l.written.push_back(written_of(s, l, index, file, data_bytes));
}

void write_track_sheets(const settings_record& s, const layout_state& l, messages& m)
{
    // A silence-tracks analysis writes no track files: the sheets it is
    // given describe its input image, and that mode writes them itself.
    if (!writes_track_files(s) || (s.writecue == nullptr && s.writetoc == nullptr))
        return;
    const disc_layout disc = layout_of(l, l.written);
    if (disc.tracks.empty()) {
        msg(m, "No track written: no cue sheet or TOC file written\n");
        return;
    }
    if (s.writecue != nullptr) {
        write_whole_file(s.writecue, sheet_text(cue_kind, s.writecue, disc).text, s.noclobber);
        msg(m, "%s%s\n", cue_kind.shown, s.writecue);
    }
    if (s.writetoc != nullptr) {
        write_whole_file(s.writetoc, sheet_text(toc_kind, s.writetoc, disc).text, s.noclobber);
        msg(m, "%s%s\n", toc_kind.shown, s.writetoc);
    }
    for (const std::string& line : red_book_messages(check_red_book(disc_tracks_of_layout(disc))))
        msg(m, "%s", line.c_str());
}

void check_image_input(const settings_record& s, bool cd_audio_on_disk)
{
    if (describes_image(s) && !cd_audio_on_disk)
        error_exit(kind_usage, s.writecue != nullptr ? "--writecue" : "--writetoc",
                   ": the input is not CD audio as it lies on disk (16-bit stereo PCM at 44100 Hz), "
                   "so no sheet can describe it");
}

void write_image_sheets(const settings_record& s, const track_plan& plan, messages& m)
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
        // The first track's gap starts with the image: the audio before its
        // sound is its pregap, not a track of its own when read back.
        t.index0 = p.gap_start >= 0 ? static_cast<long>(p.gap_start) : number == 1 ? 0 : t.index1;
        tracks.push_back(t);
    }
    const long sectors = static_cast<long>(plan.input_sectors);
    for (const sheet_kind* k : sheet_kinds) {
        const char* path = sheet_path(s, *k);
        if (path == nullptr)
            continue;
        write_whole_file(path, image_text(s, *k, tracks, sectors).text, s.noclobber);
        msg(m, "%s%s\n", k->shown, path);
    }
    for (const std::string& line : red_book_messages(check_red_book(disc_tracks_of_image(tracks, sectors))))
        msg(m, "%s", line.c_str());
}
