#include "layout/toc_writer.h"

#include <cstddef>
#include <cstdio>

#include "base/cd_time.h"
#include "layout/text_encoding.h"

namespace {

bool named_wav(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return end == ".wav";
}

// cdrdao tells wav files by name alone.
std::string type_error(const std::string& name, cue_file_type type)
{
    const bool wav = type == cue_file_type::wave;
    if (named_wav(name) == wav)
        return {};
    return wav ? "cdrdao reads a wav file only under a name ending in .wav: " + name
               : "cdrdao would read raw samples named .wav as a wav file: " + name;
}

// How the samples of a FILE are to be read, before its start.
std::string file_word(const std::string& name, cue_file_type type)
{
    return "FILE " + toc_string(name, false) + (type == cue_file_type::binary ? " SWAP " : " ");
}

// A track that names no performer has the disc's.
const std::string& performer_of(const disc_layout& layout, const layout_track& t)
{
    return t.performer.empty() ? layout.disc.performer : t.performer;
}

bool has_cd_text(const disc_layout& layout)
{
    if (!layout.disc.title.empty() || !layout.disc.performer.empty())
        return true;
    for (const layout_track& t : layout.tracks)
        if (!t.title.empty() || !t.performer.empty())
            return true;
    return false;
}

bool has_songwriter(const disc_layout& layout)
{
    if (!layout.disc.songwriter.empty())
        return true;
    for (const layout_track& t : layout.tracks)
        if (!t.songwriter.empty())
            return true;
    return false;
}

// The audio of one track, from its first index to `end` (the next track's
// first index, or past the last file), as FILE statements, with START where
// INDEX 01 lies on a file's edge. Returns whether START was written.
bool track_pieces(std::string& out, const disc_layout& layout, const layout_index& first, const layout_index& one,
                  const layout_index& end)
{
    bool started = false;
    for (std::size_t f = first.file; f <= end.file && f < layout.files.size(); ++f) {
        const layout_file& file = layout.files[f];
        const long a = f == first.file ? first.offset : 0;
        const long b = f == end.file ? end.offset : file.sectors;
        if (a >= b && !(f == first.file && file.sectors == 0))
            continue;
        if (f == one.file && a == one.offset && f != first.file) {
            out += "START\n";
            started = true;
        }
        out += file_word(file.name, file.type) + (a == 0 ? std::string("0") : format_msf(a));
        // A piece to the file's end takes the file's own length, a partial
        // last sector too.
        if (b < file.sectors) {
            out += ' ';
            out += format_msf(b - a);
        }
        out += "\n";
    }
    return started;
}

// cdrdao wants each CD-TEXT item for the disc and every track once one has it,
// so all are always written, empty where not known; SONGWRITER only where
// some track or the disc has one.
void cd_text_language(std::string& out, const std::string& title, const std::string& performer,
                      const std::string* songwriter)
{
    out += "  LANGUAGE 0 {\n";
    out += "    TITLE " + toc_string(title, true) + "\n";
    out += "    PERFORMER " + toc_string(performer, true) + "\n";
    if (songwriter != nullptr)
        out += "    SONGWRITER " + toc_string(*songwriter, true) + "\n";
    out += "  }\n";
}

}  // namespace

std::string toc_string(const std::string& text, bool latin1)
{
    const std::string bytes = latin1 ? latin1_of_utf8(text) : text;
    std::string out = "\"";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\' || c < 0x20 || c > 0x7E) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

layout_text write_track_toc(const disc_layout& layout)
{
    layout_text r;
    r.error = check_layout(layout);
    for (std::size_t i = 0; i < layout.files.size() && r.error.empty(); ++i)
        r.error = type_error(layout.files[i].name, layout.files[i].type);
    if (!r.error.empty())
        return r;
    std::string& out = r.text;
    const disc_fields& disc = layout.disc;
    out += "CD_DA\n";
    if (!disc.catalog.empty())
        out += "CATALOG \"" + disc.catalog + "\"\n";
    const bool songwriter = has_songwriter(layout);
    const bool cd_text = songwriter || has_cd_text(layout);
    if (cd_text) {
        out += "\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n";
        cd_text_language(out, disc.title, disc.performer, songwriter ? &disc.songwriter : nullptr);
        out += "}\n";
    }
    // Past the last file: the last track runs to its end.
    const layout_index disc_end{0, layout.files.size(), 0};
    for (std::size_t k = 0; k < layout.tracks.size(); ++k) {
        const layout_track& t = layout.tracks[k];
        out += "\nTRACK AUDIO\n";
        for (const std::string& f : t.flags) {
            if (f == "DCP")
                out += "COPY\n";
            else if (f == "PRE")
                out += "PRE_EMPHASIS\n";
            else if (f == "4CH")
                out += "FOUR_CHANNEL_AUDIO\n";
        }
        if (!t.isrc.empty())
            out += "ISRC \"" + t.isrc + "\"\n";
        if (cd_text) {
            out += "CD_TEXT {\n";
            cd_text_language(out, t.title, performer_of(layout, t), songwriter ? &t.songwriter : nullptr);
            out += "}\n";
        }
        const layout_index& first = t.indexes.front();
        const layout_index& end = k + 1 < layout.tracks.size() ? layout.tracks[k + 1].indexes.front() : disc_end;
        const layout_index& one = t.indexes[first.number == 0 ? 1 : 0];
        const long pregap_in_files = layout_position(layout, one) - layout_position(layout, first);
        if (t.pregap > 0)
            // PREGAP would set the track's start a second time when audio of
            // the files goes before INDEX 01 too: then it is plain silence.
            out += (pregap_in_files > 0 ? "SILENCE " : "PREGAP ") + format_msf(t.pregap) + "\n";
        const bool started = track_pieces(out, layout, first, one, end);
        if (!started && pregap_in_files > 0)
            out += "START " + format_msf(t.pregap + pregap_in_files) + "\n";
        for (const layout_index& x : t.indexes)
            if (x.number > 1)
                out += "INDEX " + format_msf(layout_position(layout, x) - layout_position(layout, one)) + "\n";
        if (t.postgap > 0)
            out += "SILENCE " + format_msf(t.postgap) + "\n";
    }
    return r;
}

layout_text write_image_toc(const std::string& image, cue_file_type type,
                            const std::vector<image_track>& tracks, long image_sectors)
{
    layout_text r;
    r.error = unwritable_name(image);
    if (r.error.empty())
        r.error = type_error(image, type);
    if (r.error.empty())
        r.error = image_sectors < 0 ? "the image's length is not known"
                                    : check_image_tracks(tracks, image_sectors);
    if (!r.error.empty())
        return r;
    r.text = "CD_DA\n";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const long start = i == 0 ? 0 : tracks[i].index0;
        const long end = i + 1 < tracks.size() ? tracks[i + 1].index0 : image_sectors;
        // The last track runs to the file's end: a partial last sector is
        // then padded by the burner, where a length would reach past the file.
        r.text += "\nTRACK AUDIO\n";
        r.text += file_word(image, type);
        r.text += format_msf(start);
        if (i + 1 < tracks.size()) {
            r.text += ' ';
            r.text += format_msf(end - start);
        }
        r.text += '\n';
        if (tracks[i].index1 > start)
            r.text += "START " + format_msf(tracks[i].index1 - start) + "\n";
    }
    return r;
}
