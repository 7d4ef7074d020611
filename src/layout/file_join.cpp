/*
 * Turns a sheet of several files into one whose indexes all count from the start of the first
 * file. A first pass finds each file's starting sector from the summed byte lengths, a second
 * shifts the indexes by it and checks them. Inputs without a sheet are added as tracks first, with
 * times that still count from their own file.
 */
#include "layout/file_join.h"

#include "base/cd.h"
#include "base/cd_time.h"
#include "base/digits.h"

long sector_at(long bytes, sector_rounding rounding)
{
    // Integer division drops the rest, so half a sector added first gives the nearest one. With
    // 2352-byte sectors, 3528 bytes become sector 2 by nearest and 1 by down.
    const long half = rounding == sector_rounding::nearest ? sector_bytes / 2 : 0;
    return (bytes + half) / sector_bytes;
}

file_join_result join_sheet_files(cue_sheet& sheet, const std::vector<long>& file_bytes, sector_rounding rounding)
{
    file_join_result r;
    std::vector<long> first(sheet.files.size(), 0);
    long at = 0;
    for (std::size_t f = 0; f < sheet.files.size(); ++f) {
        // The sum stays in bytes and is rounded afresh for each file, so rounding errors do not
        // add up over many files.
        first[f] = sector_at(at, rounding);
        if (at % sector_bytes != 0)
            r.moved.push_back({f, at % sector_bytes, first[f]});
        const long bytes = f < file_bytes.size() ? file_bytes[f] : -1;
        if (bytes < 0 && f + 1 < sheet.files.size()) {
            r.error = cue_error{sheet.files[f].line, "FILE " + sheet.files[f].name +
                                                         " has no size known before it is read (a pipe?): "
                                                         "the files after it can not be placed"};
            return r;
        }
        at += bytes;
    }
    long before = -1;
    for (cue_track& t : sheet.tracks)
        for (cue_index& i : t.indexes) {
            const long bytes = i.file < file_bytes.size() ? file_bytes[i.file] : -1;
            // A file ends at its last sector, a partial one counted.
            const long sectors = bytes < 0 ? -1 : (bytes + sector_bytes - 1) / sector_bytes;
            if (sectors >= 0 && i.sectors >= sectors) {
                r.error = cue_error{i.line, "index " + two_digits(i.number) + " at " + format_msf(i.sectors) +
                                                " not before the end of FILE " + sheet.files[i.file].name + " (" +
                                                format_msf(sectors) + ")"};
                return r;
            }
            i.sectors += first[i.file];
            // Example: file 0 is 10.4 sectors long, so file 1 starts at sector 10 by either
            // rounding. An index at sector 10 of file 0 passes the length check (11 sectors), yet
            // collides with file 1's index at 0.
            if (i.sectors <= before) {
                r.error = cue_error{i.line, "index " + two_digits(i.number) + " lands on the sector of the index "
                                                                              "before once the files are laid end "
                                                                              "to end (" +
                                                format_msf(i.sectors) + ")"};
                return r;
            }
            before = i.sectors;
        }
    return r;
}

void add_input_track(cue_sheet& sheet, const std::string& name, std::string title, std::string performer)
{
    // Taken before the push, so it is the new file's own place in the list.
    const std::size_t file = sheet.files.size();
    sheet.files.push_back({name, cue_file_type::wave, 0});
    cue_track t;
    t.number = static_cast<int>(sheet.tracks.size()) + 1;
    t.indexes.push_back({1, 0, 0, file});
    t.title = std::move(title);
    t.performer = std::move(performer);
    sheet.tracks.push_back(std::move(t));
}
