/*
 * Turns a CUESHEET block and its stream's tags into cue sheet text: disc lines, then FILE, then
 * the tracks. Tags are looked up with flac_comment and written only where they hold a value;
 * offsets in samples go through sectors_at and format_msf to become times. The text grows in one
 * string, and no step reports a failure.
 */
#include "flac/flac_sheet.h"

#include <cstdint>
#include <cstdio>

#include "base/cd.h"
#include "base/cd_time.h"

namespace {

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, the bytes of UTF-8 text could be negative and count as control
        // characters.
        if (c == '"')
            out += '\'';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

// A catalog number or ISRC as stored: anything but letters and digits
// becomes '?', which the sheet's reader refuses with its reason.
std::string bare(std::string_view text)
{
    std::string out;
    for (const char c : text)
        out += (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    return out;
}

std::string two_digits(unsigned n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u", n);
    return text;
}

long sectors_at(std::uint64_t samples, unsigned rate)
{
    // A rate of 0 would divide by zero, so the CD rate stands in.
    const std::uint64_t r = rate != 0 ? rate : static_cast<std::uint64_t>(cd_rate);
    // Adding half the rate rounds to the nearest sector: at 44100, 1000 samples give (75000 +
    // 22050) / 44100 = 2.
    return static_cast<long>((samples * sectors_per_second + r / 2) / r);
}

void tag_line(std::string& out, const char* command, const std::vector<std::string>& comments,
              std::initializer_list<const char*> names, bool rem)
{
    for (const char* name : names) {
        const std::optional<std::string> value = flac_comment(comments, name);
        // An empty value counts as absent, so an empty ALBUMARTIST falls through to ARTIST.
        if (value && !value->empty()) {
            out += std::string(rem ? "REM " : "") + command + " " + quoted(*value) + "\n";
            return;
        }
    }
}

}  // namespace

std::string flac_sheet_text(const flac_cue_sheet& sheet, unsigned sample_rate, std::string_view file_name,
                            const std::vector<std::string>& comments)
{
    std::string out;
    tag_line(out, "DATE", comments, {"DATE"}, true);
    tag_line(out, "GENRE", comments, {"GENRE"}, true);
    tag_line(out, "PERFORMER", comments, {"ALBUMARTIST", "ARTIST"}, false);
    tag_line(out, "TITLE", comments, {"ALBUM"}, false);
    if (!sheet.catalog.empty())
        out += "CATALOG " + bare(sheet.catalog) + "\n";
    out += "FILE " + quoted(file_name) + " WAVE\n";
    // The last track of the block is its lead-out.
    for (std::size_t t = 0; t + 1 < sheet.tracks.size(); ++t) {
        const flac_cue_track& track = sheet.tracks[t];
        out += "  TRACK " + two_digits(track.number) + (track.audio ? " AUDIO\n" : " MODE1/2352\n");
        if (track.pre_emphasis)
            out += "    FLAGS PRE\n";
        if (!track.isrc.empty())
            out += "    ISRC " + bare(track.isrc) + "\n";
        // The track's offset is added before rounding; rounding the two apart could be a sector
        // off.
        for (const flac_cue_index& index : track.indices)
            out += "    INDEX " + two_digits(index.number) + " " +
                   format_msf(sectors_at(track.offset + index.offset, sample_rate)) + "\n";
    }
    return out;
}
