#include "layout/track_layout.h"

#include <cstddef>

#include "base/cd.h"
#include "base/digits.h"

namespace {

bool is_flag_word(const std::string& flag)
{
    if (flag.empty())
        return false;
    for (const char c : flag)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace

std::string unwritable_name(const std::string& name)
{
    if (name.empty())
        return "an empty file name cannot be written";
    for (const char c : name)
        if (c == '"' || c == '\n' || c == '\r')
            return "a file name with a double quote or line break cannot be written: " + name;
    return {};
}

std::string check_track_entries(const disc_fields& disc, const std::vector<track_entry>& tracks)
{
    if (!disc.catalog.empty() && !is_valid_catalog(disc.catalog))
        return "catalog number " + disc.catalog + " not 13 digits";
    if (tracks.empty() || (tracks.size() == 1 && tracks[0].number == 0))
        return "no track to write";
    int last = -1;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const track_entry& t = tracks[i];
        if (t.number == 0 && i != 0)
            return "track 00 only comes first";
        if (t.number < 0 || t.number > most_tracks)
            return "track number " + std::to_string(t.number) + " not from 0 to " + std::to_string(most_tracks);
        if (t.number <= last)
            return "track " + two_digits(t.number) + " after track " + two_digits(last) +
                   " (numbers must increase)";
        last = t.number;
        if (t.sectors < 0 || t.pregap < 0 || t.postgap < 0)
            return "track " + two_digits(t.number) + " has a negative length";
        if (const std::string e = unwritable_name(t.file); !e.empty())
            return e;
        if (t.number == 0)
            continue;
        if (!t.isrc.empty() && !is_valid_isrc(t.isrc))
            return "ISRC " + t.isrc + " of track " + two_digits(t.number) +
                   " not 5 letters or digits and 7 digits";
        for (const std::string& f : t.flags)
            if (!is_flag_word(f))
                return "flag \"" + f + "\" of track " + two_digits(t.number) + " not one upper-case word";
    }
    return {};
}

std::string check_image_tracks(const std::vector<image_track>& tracks, long image_sectors)
{
    if (tracks.empty())
        return "no track to write";
    int last = 0;
    long end = -1;  // INDEX 01 of the track before
    for (const image_track& t : tracks) {
        if (t.number < 1 || t.number > most_tracks)
            return "track number " + std::to_string(t.number) + " not from 1 to " + std::to_string(most_tracks);
        if (t.number <= last)
            return "track " + two_digits(t.number) + " after track " + two_digits(last) +
                   " (numbers must increase)";
        last = t.number;
        if (t.index0 < 0 || t.index0 > t.index1 || t.index0 <= end)
            return "track " + two_digits(t.number) + ": its index times do not increase";
        end = t.index1;
    }
    if (image_sectors >= 0 && end >= image_sectors)
        return "track " + two_digits(last) + " starts at or past the end of the image";
    return {};
}
