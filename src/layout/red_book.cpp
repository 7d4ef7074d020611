/*
 * Measures tracks against the limits of an audio CD and words the faults as messages. Layouts of
 * files and single images are both first reduced to the same per-track lengths, which the check
 * then adds up. The check only fills a report, so the wording and the order of the messages are
 * settled apart from it.
 */
#include "layout/red_book.h"

#include <cstddef>
#include <cstdio>

#include "base/cd_time.h"
#include "base/durations.h"

red_book_report check_red_book(const std::vector<disc_track>& tracks)
{
    red_book_report r;
    r.tracks = static_cast<long>(tracks.size());
    for (const disc_track& t : tracks) {
        // The postgap counts towards the minimum length but the pregaps do not: 290 sectors with a
        // postgap of 10 make 300, just the 4 seconds needed. The disc's total below takes in all
        // four parts.
        const long length = t.sectors + t.postgap;
        if (length < shortest_track_sectors)
            r.short_tracks.push_back({t.number, length});
        r.total_sectors += t.file_pregap + t.pregap + t.sectors + t.postgap;
    }
    r.too_many_tracks = r.tracks > most_tracks;
    r.too_long = r.total_sectors > longest_disc_sectors;
    return r;
}

std::vector<std::string> red_book_messages(const red_book_report& report)
{
    std::vector<std::string> lines;
    char line[160];
    for (const short_track& t : report.short_tracks) {
        std::snprintf(line, sizeof line, "Red Book: track %02i is shorter than 4 seconds\n", t.number);
        lines.push_back(line);
    }
    if (report.too_many_tracks) {
        std::snprintf(line, sizeof line, "Red Book: %li tracks, more than %i\n", report.tracks, most_tracks);
        lines.push_back(line);
    }
    if (report.too_long) {
        // Shown as every report shows a length; the limit as burners write it.
        std::snprintf(line, sizeof line, "Red Book: %s min in all, more than the %s an 80-minute disc holds\n",
                      format_time(static_cast<unsigned long>(report.total_sectors) * sector_bytes).text,
                      format_msf(longest_disc_sectors).c_str());
        lines.push_back(line);
    }
    return lines;
}

std::vector<disc_track> disc_tracks_of_layout(const disc_layout& layout)
{
    long disc_end = 0;
    for (const layout_file& f : layout.files)
        disc_end += f.sectors;
    std::vector<disc_track> tracks;
    for (std::size_t k = 0; k < layout.tracks.size(); ++k) {
        const layout_track& t = layout.tracks[k];
        // Audio before the first track's first index is its pregap all the same.
        const long from = k == 0 ? 0 : layout_position(layout, t.indexes.front());
        const long to = k + 1 < layout.tracks.size() ? layout_position(layout, layout.tracks[k + 1].indexes.front())
                                                     : disc_end;
        // Without an INDEX 01 the track counts from its first index and has no pregap in files.
        // With INDEX 00 at 10000, INDEX 01 at 10150 and the next track's first index at 20000, it
        // has 9850 sectors and a pregap of 150.
        long one = from;
        for (const layout_index& x : t.indexes)
            if (x.number == 1)
                one = layout_position(layout, x);
        tracks.push_back({t.number, to - one, one - from, t.pregap, t.postgap});
    }
    return tracks;
}

std::vector<disc_track> disc_tracks_of_image(const std::vector<image_track>& tracks, long image_sectors)
{
    std::vector<disc_track> out;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // The first track starts at 0 whatever its index0 says, so audio ahead of it is counted in
        // its pregap and the lengths add up to the whole image.
        const long start = i == 0 ? 0 : tracks[i].index0;
        const long end = i + 1 < tracks.size() ? tracks[i + 1].index0 : image_sectors;
        out.push_back({tracks[i].number, end - tracks[i].index1, tracks[i].index1 - start, 0, 0});
    }
    return out;
}
