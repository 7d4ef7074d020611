/*
 * Builds cue sheet text, either for a layout of track files or for one image cut into tracks. Both
 * writers check their input before the first line is added, so a refused input gives a result with
 * an error and no text. After that they append line by line to the result's text, leaving quoting
 * and time formats to the small helpers.
 */
#include "layout/cue_writer.h"

#include "base/cd_time.h"
#include "base/digits.h"

namespace {

// A cue sheet has no escapes: a line break would end the line.
std::string quoted(const std::string& text)
{
    // Each CR or LF becomes one blank, so a CRLF inside a text leaves two.
    std::string out = "\"";
    for (const char c : text)
        out += c == '\n' || c == '\r' ? ' ' : c;
    return out + "\"";
}

void text_line(std::string& out, const char* indent, const char* keyword, const std::string& value)
{
    if (!value.empty())
        out += std::string(indent) + keyword + " " + quoted(value) + "\n";
}

void remark_lines(std::string& out, const char* indent, const std::vector<cue_remark>& remarks)
{
    for (const cue_remark& r : remarks) {
        out += std::string(indent) + "REM " + r.name;
        // A remark without a value still gets its line, name only; quotes go round a value only
        // where the remark is marked as quoted.
        if (!r.value.empty())
            out += " " + (r.quoted ? quoted(r.value) : r.value);
        out += "\n";
    }
}

void file_line(std::string& out, const std::string& name, cue_file_type type)
{
    out += "FILE " + quoted(name) + " " + cue_type_name(type) + "\n";
}

void index_line(std::string& out, int number, long sectors)
{
    out += "    INDEX " + two_digits(number) + " " + format_msf(sectors) + "\n";
}

}  // namespace

const char* cue_type_name(cue_file_type type)
{
    switch (type) {
    case cue_file_type::wave:
        return "WAVE";
    case cue_file_type::binary:
        return "BINARY";
    case cue_file_type::motorola:
        return "MOTOROLA";
    }
    // FLAC has no case above and so ends up here as WAVE.
    return "WAVE";
}

layout_text write_track_cue(const disc_layout& layout)
{
    layout_text r;
    r.error = check_layout(layout);
    if (!r.error.empty())
        return r;
    std::string& out = r.text;
    const disc_fields& disc = layout.disc;
    remark_lines(out, "", disc.remarks);
    if (!disc.catalog.empty())
        out += "CATALOG " + disc.catalog + "\n";
    text_line(out, "", "TITLE", disc.title);
    text_line(out, "", "PERFORMER", disc.performer);
    text_line(out, "", "SONGWRITER", disc.songwriter);
    // The next file still without a FILE line. It only grows, so no file is named twice, and a
    // file that holds no index is still named once a later index passes it.
    std::size_t next_file = 0;
    for (const layout_track& t : layout.tracks) {
        for (std::size_t i = 0; i < t.indexes.size(); ++i) {
            const layout_index& x = t.indexes[i];
            // The FILE lines up to the one the index lies in, then (before
            // its first index) the track: in append mode an INDEX 00 stands
            // under its TRACK before the track's own FILE.
            for (; next_file <= x.file; ++next_file)
                file_line(out, layout.files[next_file].name, layout.files[next_file].type);
            // With track 2's INDEX 00 in file 0 and its INDEX 01 in file 1, the lines run TRACK
            // 02, INDEX 00, FILE, INDEX 01. Texts, FLAGS and PREGAP must stand before the track's
            // first INDEX, hence the test on i.
            if (i == 0) {
                out += "  TRACK " + two_digits(t.number) + " AUDIO\n";
                text_line(out, "    ", "TITLE", t.title);
                text_line(out, "    ", "PERFORMER", t.performer);
                text_line(out, "    ", "SONGWRITER", t.songwriter);
                remark_lines(out, "    ", t.remarks);
                if (!t.isrc.empty())
                    out += "    ISRC " + t.isrc + "\n";
                if (!t.flags.empty()) {
                    out += "    FLAGS";
                    for (const std::string& f : t.flags)
                        out += " " + f;
                    out += "\n";
                }
                if (t.pregap > 0)
                    out += "    PREGAP " + format_msf(t.pregap) + "\n";
            }
            index_line(out, x.number, x.offset);
        }
        // A cue sheet takes POSTGAP only after the track's last INDEX.
        if (t.postgap > 0)
            out += "    POSTGAP " + format_msf(t.postgap) + "\n";
    }
    return r;
}

layout_text write_image_cue(const std::string& image, cue_file_type type,
                            const std::vector<image_track>& tracks)
{
    layout_text r;
    r.error = unwritable_name(image);
    if (r.error.empty())
        r.error = check_image_tracks(tracks, -1);
    if (!r.error.empty())
        return r;
    file_line(r.text, image, type);
    for (const image_track& t : tracks) {
        r.text += "  TRACK " + two_digits(t.number) + " AUDIO\n";
        // Equal indexes mean a track without a gap. At 75 sectors a second, index0 14850 and
        // index1 15000 give INDEX 00 03:18:00 and INDEX 01 03:20:00.
        if (t.index0 != t.index1)
            index_line(r.text, 0, t.index0);
        index_line(r.text, 1, t.index1);
    }
    return r;
}
