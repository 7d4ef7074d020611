/*
 * Checks a disc layout, or the tracks of one image, before a sheet is written from it, and turns
 * an index's file and offset into a place on the disc. Each check returns the first problem it
 * meets as text, so a later test can rely on the earlier ones. The TOC writer in turn relies on a
 * passed check when it takes a track's first index, or the one after INDEX 00, without looking.
 */
#include "layout/track_layout.h"

#include <cstddef>

#include "base/cd.h"
#include "base/digits.h"

namespace {

// Tests the form alone, not a list of known flags: an unknown word in capitals and digits passes.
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

long layout_position(const disc_layout& layout, const layout_index& index)
{
    // With files of 1000 and 500 sectors, offset 20 in file 1 lies at 1020. A file number equal to
    // the count of files, as the TOC writer uses for the disc's end, gives the total length.
    long at = index.offset;
    for (std::size_t f = 0; f < index.file && f < layout.files.size(); ++f)
        at += layout.files[f].sectors;
    return at;
}

std::string check_layout(const disc_layout& layout)
{
    const disc_fields& disc = layout.disc;
    if (!disc.catalog.empty() && !is_valid_catalog(disc.catalog))
        return "catalog number " + disc.catalog + " not 13 digits";
    if (layout.tracks.empty())
        return "no track to write";
    for (const layout_file& f : layout.files) {
        if (const std::string e = unwritable_name(f.name); !e.empty())
            return e;
        if (f.sectors < 0)
            return "file " + f.name + " has a negative length";
    }
    std::vector<bool> indexed(layout.files.size(), false);
    int last = 0;
    // The last index seen, kept across tracks, so that a track's first index is also compared with
    // the last one of the track before.
    const layout_index* before = nullptr;
    for (const layout_track& t : layout.tracks) {
        if (t.number < 1 || t.number > most_tracks)
            return "track number " + std::to_string(t.number) + " not from 1 to " + std::to_string(most_tracks);
        if (t.number <= last)
            return "track " + two_digits(t.number) + " after track " + two_digits(last) +
                   " (numbers must increase)";
        last = t.number;
        const std::string track = "track " + two_digits(t.number);
        if (t.pregap < 0 || t.postgap < 0)
            return track + " has a negative length";
        // The size is tested before the second index is read. Numbers 0, 1, 2 or 1, 2 pass; 0
        // alone or a start at 2 does not.
        if (t.indexes.empty() || t.indexes.front().number > 1 ||
            (t.indexes.front().number == 0 && (t.indexes.size() < 2 || t.indexes[1].number != 1)))
            return track + " has no INDEX 01";
        for (std::size_t i = 0; i < t.indexes.size(); ++i) {
            const layout_index& x = t.indexes[i];
            if (i > 0 && x.number != t.indexes[i - 1].number + 1)
                return track + ": index numbers do not go up by one";
            // Has to come before the file is looked up and marked below.
            if (x.file >= layout.files.size())
                return track + ": an index in no file";
            // In a file of 300 sectors offset 299 passes and 300 does not. Offset 0 passes even in
            // a file of no length.
            const long length = layout.files[x.file].sectors;
            if (x.offset < 0 || (x.offset >= length && x.offset != 0))
                return track + ": an index past the end of " + layout.files[x.file].name;
            // Equal places are refused too: an INDEX 00 at the very place of its INDEX 01 is an
            // error here, though image tracks may have it.
            if (before != nullptr &&
                (x.file < before->file || (x.file == before->file && x.offset <= before->offset)))
                return track + ": its index places do not ascend";
            before = &x;
            indexed[x.file] = true;
        }
        if (!t.isrc.empty() && !is_valid_isrc(t.isrc))
            return "ISRC " + t.isrc + " of " + track + " not 5 letters or digits and 7 digits";
        for (const std::string& f : t.flags)
            if (!is_flag_word(f))
                return "flag \"" + f + "\" of " + track + " not one upper-case word";
    }
    // This refuses even a file that a track would merely run through between two others.
    for (std::size_t f = 0; f < indexed.size(); ++f)
        if (!indexed[f])
            return "file " + layout.files[f].name + " holds no index";
    return {};
}

std::string check_image_tracks(const std::vector<image_track>& tracks, long image_sectors)
{
    if (tracks.empty())
        return "no track to write";
    int last = 0;
    // Starting at -1 lets the first track begin at sector 0.
    long end = -1;  // INDEX 01 of the track before
    for (const image_track& t : tracks) {
        if (t.number < 1 || t.number > most_tracks)
            return "track number " + std::to_string(t.number) + " not from 1 to " + std::to_string(most_tracks);
        if (t.number <= last)
            return "track " + two_digits(t.number) + " after track " + two_digits(last) +
                   " (numbers must increase)";
        last = t.number;
        // index0 must lie past the INDEX 01 before it, so no track but the last can come out
        // empty. After a track at 0/0, an index0 of 0 is refused and 1 passes.
        if (t.index0 < 0 || t.index0 > t.index1 || t.index0 <= end)
            return "track " + two_digits(t.number) + ": its index times do not increase";
        end = t.index1;
    }
    // INDEX 01 places ascend, so testing the last covers them all. A negative length skips the
    // test.
    if (image_sectors >= 0 && end >= image_sectors)
        return "track " + two_digits(last) + " starts at or past the end of the image";
    return {};
}
