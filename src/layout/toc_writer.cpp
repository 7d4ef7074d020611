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

bool has_cd_text(const disc_fields& disc, const std::vector<track_entry>& tracks)
{
    if (!disc.title.empty() || !disc.performer.empty())
        return true;
    for (const track_entry& t : tracks)
        if (t.number != 0 && (!t.title.empty() || !t.performer.empty()))
            return true;
    return false;
}

// cdrdao wants each CD-TEXT item for the disc and every track once one has it,
// so both are always written, empty where not known.
void cd_text_language(std::string& out, const std::string& title, const std::string& performer)
{
    out += "  LANGUAGE 0 {\n";
    out += "    TITLE " + toc_string(title, true) + "\n";
    out += "    PERFORMER " + toc_string(performer, true) + "\n";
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

layout_text write_track_toc(const disc_fields& disc, const std::vector<track_entry>& tracks)
{
    layout_text r;
    r.error = check_track_entries(disc, tracks);
    for (std::size_t i = 0; i < tracks.size() && r.error.empty(); ++i)
        r.error = type_error(tracks[i].file, tracks[i].type);
    if (!r.error.empty())
        return r;
    std::string& out = r.text;
    out += "CD_DA\n";
    if (!disc.catalog.empty())
        out += "CATALOG \"" + disc.catalog + "\"\n";
    const bool cd_text = has_cd_text(disc, tracks);
    if (cd_text) {
        out += "\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n";
        cd_text_language(out, disc.title, disc.performer);
        out += "}\n";
    }
    const track_entry* before = nullptr;
    for (const track_entry& t : tracks) {
        if (t.number == 0) {
            before = &t;
            continue;
        }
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
            cd_text_language(out, t.title, t.performer);
            out += "}\n";
        }
        if (before != nullptr) {
            // PREGAP would set the track's start a second time: plain silence.
            if (t.pregap > 0)
                out += "SILENCE " + format_msf(t.pregap) + "\n";
            out += file_word(before->file, before->type) + "0\nSTART\n";
            before = nullptr;
        } else if (t.pregap > 0) {
            out += "PREGAP " + format_msf(t.pregap) + "\n";
        }
        out += file_word(t.file, t.type) + "0\n";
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
