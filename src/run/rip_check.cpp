#include "run/rip_check.h"

#include <algorithm>
#include <string>

#include "base/cd.h"
#include "base/error.h"
#include "base/whole_file.h"
#include "checksum/disc_ids.h"
#include "checksum/log_check.h"

namespace {

// EAC's logs of a whole disc with long names stay far below this.
constexpr std::size_t longest_log = 4 << 20;

long whole_sectors(long bytes)
{
    return (bytes + sector_bytes - 1) / sector_bytes;
}

const char* silence_mode(const settings_record& s)
{
    if (s.silencetracks)
        return "--silencetracks";
    if (s.silenceinfo)
        return "--silenceinfo";
    return s.silencecuts ? "--silencecuts" : nullptr;
}

// The run writes one file: the whole input, one cut to standard output, an image.
bool one_file(const settings_record& s)
{
    return s.ncuts == 0 || !named_output(s) || s.image != nullptr;
}

// One file that holds the tracks of a sheet (of a cue sheet, a join or the
// cut numbers of an image): each of them gets its sums.
bool holds_tracks(const run_context& ctx)
{
    return one_file(ctx.settings) && ctx.layout.from_sheet && !ctx.layout.sheet.tracks.empty();
}

// The disc's tracks the run writes, a track 00 not counted.
long run_tracks(const run_context& ctx)
{
    const settings_record& s = ctx.settings;
    const layout_state& l = ctx.layout;
    long n = 0;
    if (holds_tracks(ctx)) {
        for (const cue_track& t : l.sheet.tracks)
            n += t.number != 0 ? 1 : 0;
        return n;
    }
    if (one_file(s))
        return 1;
    if (!l.cuts_by_sheet)
        return s.ncuts - 1;
    for (const int number : l.track_numbers)
        n += number != 0 ? 1 : 0;
    return n;
}

// Where each track of the sheet begins in the image's samples: behind the
// start silence, from the first cut on. What comes before the first is a
// track 00, as a split would write it.
std::vector<track_in_image> tracks_of_image(const run_context& ctx)
{
    const settings_record& s = ctx.settings;
    const long origin = s.ncuts > 0 ? cut_number(ctx, 0) : 0;
    std::vector<track_in_image> tracks;
    for (const cue_track& t : ctx.layout.sheet.tracks) {
        const long from = s.startsilence + std::max(0L, index_time(t, 1) - origin) * sector_bytes;
        tracks.push_back({from, t.number, t.number != 0});
    }
    if (tracks.front().from > 0)
        tracks.insert(tracks.begin(), track_in_image{0, 0, false});
    return tracks;
}

void begin_track(run_context& ctx, int number, bool disc_track)
{
    rip_check_state& r = ctx.checks;
    r.in_track = true;
    r.track_number = number;
    r.disc_track = disc_track;
    r.track_from = r.written;
    start_track_checksums(r.stream, disc_track && r.disc_starts.empty());
}

// The Checksums line of the track in progress and its comparison with the log.
std::string end_track(run_context& ctx, bool last)
{
    rip_check_state& r = ctx.checks;
    r.in_track = false;
    const track_sums sums = finish_track_checksums(r.stream, last && r.disc_track);
    std::string lines = checksums_line(sums);
    if (!r.disc_track)
        return lines;
    r.disc_starts.push_back(r.track_from);
    const std::size_t index = r.disc_starts.size() - 1;
    if (ctx.settings.verify == nullptr || index >= r.log.size())
        return lines;
    const log_check check = check_against_log(r.track_number, sums, r.log[index]);
    r.compared += check.compared;
    r.differing += check.differing;
    return lines + check.lines;
}

void feed(run_context& ctx, const unsigned char* samples, std::size_t bytes)
{
    rip_check_state& r = ctx.checks;
    feed_track_checksums(r.stream, samples, bytes / frame_bytes, ctx.settings.out_little != 0);
    r.written += static_cast<long>(bytes);
}

}  // namespace

void load_rip_log(run_context& ctx)
{
    const settings_record& s = ctx.settings;
    if (!s.checksums)
        return;
    if (const char* mode = silence_mode(s)) {
        const std::string text = std::string("can't use ") + (s.verify != nullptr ? "--verify" : "--checksums") +
                                 " with ";
        error_exit(kind_usage, text.c_str(), mode);
    }
    if (s.verify == nullptr)
        return;
    const rip_log_result r = read_rip_log(read_whole_file(s.verify, longest_log, "rip log"));
    if (!r.ok) {
        std::string where = "rip log " + std::string(s.verify);
        if (r.error.line > 0)
            where += " line " + std::to_string(r.error.line);
        where += ": ";
        content_error(where.c_str(), r.error.text.c_str());
    }
    const long tracks = run_tracks(ctx);
    if (static_cast<long>(r.tracks.size()) != tracks) {
        const std::string text = "rip log " + std::string(s.verify) + " has " + std::to_string(r.tracks.size()) +
                                 " tracks, the run cuts " + std::to_string(tracks);
        content_error(text.c_str(), nullptr);
    }
    ctx.checks.log = r.tracks;
}

void start_track_sums(run_context& ctx, int number, bool disc_track)
{
    if (!ctx.settings.checksums)
        return;
    rip_check_state& r = ctx.checks;
    r.file_from = r.written;
    if (!holds_tracks(ctx)) {
        begin_track(ctx, number, disc_track);
        return;
    }
    r.image_tracks = tracks_of_image(ctx);
    r.image_lines.clear();
    const track_in_image& first = r.image_tracks.front();
    begin_track(ctx, first.number, first.disc_track);
    r.next_image_track = 1;
}

void add_track_samples(run_context& ctx, const void* samples, std::size_t bytes)
{
    rip_check_state& r = ctx.checks;
    if (!ctx.settings.checksums || !r.in_track)
        return;
    auto* at = static_cast<const unsigned char*>(samples);
    // Where an image's next track begins, in these bytes or at their end,
    // the one before ends.
    while (r.next_image_track < r.image_tracks.size()) {
        const track_in_image& next = r.image_tracks[r.next_image_track];
        const long until = std::max(0L, next.from - (r.written - r.file_from));
        if (until > static_cast<long>(bytes))
            break;
        feed(ctx, at, static_cast<std::size_t>(until));
        at += until;
        bytes -= static_cast<std::size_t>(until);
        r.image_lines += end_track(ctx, false);
        begin_track(ctx, next.number, next.disc_track);
        ++r.next_image_track;
    }
    feed(ctx, at, bytes);
}

std::string end_track_sums_lines(run_context& ctx, bool last)
{
    rip_check_state& r = ctx.checks;
    if (!ctx.settings.checksums || !r.in_track)
        return "";
    // An image shorter than its sheet: the tracks it never reached are empty.
    std::string lines = std::move(r.image_lines);
    r.image_lines.clear();
    while (r.next_image_track < r.image_tracks.size()) {
        lines += end_track(ctx, false);
        const track_in_image& next = r.image_tracks[r.next_image_track++];
        begin_track(ctx, next.number, next.disc_track);
    }
    r.image_tracks.clear();
    r.next_image_track = 0;
    return lines + end_track(ctx, last);
}

void end_track_sums(run_context& ctx, bool last)
{
    const std::string lines = end_track_sums_lines(ctx, last);
    if (!lines.empty())
        msg(ctx.msgs, "%s", lines.c_str());
}

void print_disc_ids(run_context& ctx, long cd_bytes)
{
    if (!ctx.settings.checksums)
        return;
    const layout_state& l = ctx.layout;
    const rip_check_state& r = ctx.checks;
    std::vector<long> starts;
    long leadout = 0;
    if (l.cuts_by_sheet && !one_file(ctx.settings)) {
        // Split by a sheet: the disc is the sheet's, whatever the gap mode
        // put into the files.
        for (const cue_track& t : l.sheet.tracks)
            starts.push_back(index_time(t, 1));
        leadout = whole_sectors(cd_bytes);
    } else {
        // The tracks as written, laid end to end.
        if (r.disc_starts.empty() || (r.disc_starts.size() < 2 && !l.from_sheet))
            return;
        for (const long from : r.disc_starts)
            starts.push_back(from / sector_bytes);
        leadout = whole_sectors(r.written);
    }
    msg(ctx.msgs, "%s", disc_id_lines(make_disc_ids(starts, leadout)).c_str());
}

void end_rip_check(const run_context& ctx)
{
    const settings_record& s = ctx.settings;
    const rip_check_state& r = ctx.checks;
    if (s.verify == nullptr)
        return;
    const auto logged = static_cast<long>(r.log.size());
    const auto written = static_cast<long>(r.disc_starts.size());
    if (written < logged) {
        const std::string text = "the run wrote " + std::to_string(written) + " of the " + std::to_string(logged) +
                                 " tracks of the rip log ";
        error_exit(kind_verify, text.c_str(), s.verify);
    }
    if (r.differing > 0) {
        const std::string text =
            std::to_string(r.differing) + " of " + std::to_string(r.compared) + " sums differ from the rip log ";
        error_exit(kind_verify, text.c_str(), s.verify);
    }
}
