/*
 * Maps the indexes of a sheet, given as sectors of the input, to a file and an offset in the track
 * files written from it. Without a sheet the files themselves become the tracks. With one, tracks
 * are placed in order, and files past the last placed index are dropped from the layout at the
 * end.
 */
#include "layout/index_places.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace {

std::optional<layout_index> place(const std::vector<written_track>& files, int number, long sector)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        const written_track& f = files[i];
        // For a file with from 1000, audio 500 and lead 150, sector 1000 gives offset 0, so the
        // silence belongs to that index, while sector 1010 gives 160. Sector 1500 is already
        // outside.
        if (sector >= f.from && sector < f.from + f.audio)
            return layout_index{number, i, sector == f.from ? 0 : f.lead + sector - f.from};
    }
    return std::nullopt;
}

}  // namespace

disc_layout layout_of_written(const cue_sheet* sheet, const std::vector<written_track>& files)
{
    disc_layout d;
    for (const written_track& f : files)
        d.files.push_back({f.file, f.type, f.sectors});
    if (sheet == nullptr) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            layout_track t;
            t.number = files[i].number;
            t.indexes = {{1, i, 0}};
            d.tracks.push_back(std::move(t));
        }
        return d;
    }
    d.disc = {sheet->catalog, sheet->title, sheet->performer, sheet->songwriter, sheet->remarks};
    for (std::size_t k = 0; k < sheet->tracks.size(); ++k) {
        const cue_track& s = sheet->tracks[k];
        std::vector<cue_index> at = s.indexes;
        // If the files start at sector 0 and track 1 has only INDEX 01 at 150, an INDEX 00 at 0 is
        // put before it. The change is made in the copy, so the caller's sheet keeps its times.
        if (k == 0 && !files.empty() && files.front().from < at.front().sectors) {
            if (at.front().number == 0)
                at.front().sectors = files.front().from;
            else
                at.insert(at.begin(), cue_index{0, files.front().from, s.line});
        }
        layout_track t;
        t.number = s.number;
        bool has_one = false;
        for (const cue_index& x : at) {
            const std::optional<layout_index> p = place(files, x.number, x.sectors);
            // The first index found in no file ends the track's list; later ones are not tried.
            if (!p.has_value())
                break;
            // An INDEX 00 whose INDEX 01 is in no file has no track.
            has_one = has_one || x.number == 1;
            t.indexes.push_back(*p);
        }
        if (!has_one)
            continue;
        t.pregap = s.pregap;
        t.postgap = s.postgap;
        t.title = s.title;
        t.performer = s.performer;
        t.songwriter = s.songwriter;
        t.isrc = s.isrc;
        t.flags = s.flags;
        t.remarks = s.remarks;
        d.tracks.push_back(std::move(t));
    }
    // Files past the last index hold a track cut short before its INDEX 01.
    std::size_t used = 0;
    // Each pass overwrites the value, so the last track's last index decides; without tracks it
    // stays 0 and no file is left.
    for (const layout_track& t : d.tracks)
        used = t.indexes.back().file + 1;
    d.files.resize(used);
    return d;
}
