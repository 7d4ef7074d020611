/*
 * Builds the NAME=value tags of one track in two steps: first from the cue sheet, then with the
 * run's own tags put in place of those of the same name. In the first step a track's own value
 * mostly wins over the disc's, and an empty value leaves no tag. Names are compared in upper case.
 */
#include "layout/track_tags.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// A tag without '=' is taken as all name, since substr stops at the end of the text.
std::string name_of(std::string_view tag)
{
    std::string name(tag.substr(0, tag.find('=')));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void add(std::vector<std::string>& tags, const char* name, const std::string& value)
{
    if (!value.empty())
        tags.push_back(std::string(name) + "=" + value);
}

std::string first_of(const std::string& a, const std::string& b)
{
    return a.empty() ? b : a;
}

std::string remark(const cue_sheet* sheet, const cue_track* track, const char* name)
{
    const std::string own = track != nullptr ? remark_value(track->remarks, name) : std::string();
    return first_of(own, sheet != nullptr ? remark_value(sheet->remarks, name) : std::string());
}

}  // namespace

std::vector<std::string> track_tags(const cue_sheet* sheet, const track_place& place,
                                    const std::vector<std::string>& run_tags)
{
    // Empty objects for a missing sheet or track, so that the fields below read as empty strings
    // without a test for null at each.
    static const cue_sheet none;
    const cue_sheet& disc = sheet != nullptr ? *sheet : none;
    static const cue_track no_track;
    const cue_track& track = place.track != nullptr ? *place.track : no_track;

    std::vector<std::string> tags;
    add(tags, "TITLE", track.title);
    add(tags, "ARTIST", first_of(track.performer, disc.performer));
    add(tags, "ALBUM", disc.title);
    add(tags, "ALBUMARTIST", disc.performer);
    // A negative number or total leaves its tag out; zero is written.
    if (place.number >= 0)
        add(tags, "TRACKNUMBER", std::to_string(place.number));
    if (place.total >= 0)
        add(tags, "TRACKTOTAL", std::to_string(place.total));
    add(tags, "DATE", remark(sheet, place.track, "DATE"));
    add(tags, "GENRE", remark(sheet, place.track, "GENRE"));
    add(tags, "COMMENT", remark(sheet, place.track, "COMMENT"));
    add(tags, "COMPOSER", first_of(track.songwriter, disc.songwriter));
    add(tags, "ISRC", track.isrc);

    // The run's tags of each name, in their order, go where that name stood.
    std::vector<std::string> names;
    // Each name is listed once. Handled twice, a name would have its first values erased and put
    // in again.
    for (const std::string& tag : run_tags)
        if (std::find(names.begin(), names.end(), name_of(tag)) == names.end())
            names.push_back(name_of(tag));
    for (const std::string& name : names) {
        std::vector<std::string> values;
        // "GENRE=" adds no value, but its name is listed, so it removes the sheet's GENRE.
        for (const std::string& tag : run_tags)
            if (name_of(tag) == name && tag.find('=') + 1 < tag.size())
                values.push_back(tag);
        const auto same = [&](const std::string& tag) { return name_of(tag) == name; };
        const auto first = std::find_if(tags.begin(), tags.end(), same);
        // Kept as a number because erasing makes the iterator invalid. A name not found gives the
        // size, so its values go to the end.
        const auto at = first - tags.begin();
        tags.erase(std::remove_if(tags.begin(), tags.end(), same), tags.end());
        // With TITLE, ARTIST, ALBUM and a run's ARTIST=A and ARTIST=B, the place is 1 and the
        // result TITLE, ARTIST=A, ARTIST=B, ALBUM.
        tags.insert(tags.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(tags.size())),
                    values.begin(), values.end());
    }
    return tags;
}
