#include "run/rip_check.h"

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

// The tracks the command line cuts, a cue sheet's track 0 not counted.
long run_tracks(const settings_record& s, const layout_state& l)
{
    if (l.from_sheet) {
        long n = 0;
        for (const int number : l.track_numbers)
            n += number != 0 ? 1 : 0;
        return n;
    }
    return s.ncuts > 0 && named_output(s) ? s.ncuts - 1 : 1;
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
    const long tracks = run_tracks(s, ctx.layout);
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
    rip_check_state& rip_check = ctx.checks;
    rip_check.in_track = true;
    rip_check.track_number = number;
    rip_check.disc_track = disc_track;
    rip_check.track_bytes = 0;
    start_track_checksums(rip_check.stream, disc_track && rip_check.disc_tracks == 0);
}

void add_track_samples(run_context& ctx, const void* samples, std::size_t bytes)
{
    rip_check_state& rip_check = ctx.checks;
    if (!ctx.settings.checksums || !rip_check.in_track)
        return;
    feed_track_checksums(rip_check.stream, static_cast<const unsigned char*>(samples), bytes / frame_bytes,
                         ctx.settings.out_little != 0);
    rip_check.track_bytes += static_cast<long>(bytes);
}

std::string end_track_sums_lines(run_context& ctx, bool last)
{
    rip_check_state& rip_check = ctx.checks;
    if (!ctx.settings.checksums || !rip_check.in_track)
        return "";
    rip_check.in_track = false;
    const track_sums sums = finish_track_checksums(rip_check.stream, last && rip_check.disc_track);
    std::string lines = checksums_line(sums);
    if (!rip_check.disc_track)
        return lines;
    rip_check.disc_sectors.push_back(whole_sectors(rip_check.track_bytes));
    const auto index = static_cast<std::size_t>(rip_check.disc_tracks++);
    if (ctx.settings.verify == nullptr || index >= rip_check.log.size())
        return lines;
    const log_check check = check_against_log(rip_check.track_number, sums, rip_check.log[index]);
    rip_check.compared += check.compared;
    rip_check.differing += check.differing;
    return lines + check.lines;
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
    const rip_check_state& rip_check = ctx.checks;
    std::vector<long> starts;
    long leadout = 0;
    if (l.from_sheet) {
        for (const cue_track& t : l.sheet.tracks)
            starts.push_back(index_time(t, 1));
        leadout = whole_sectors(cd_bytes);
    } else {
        if (rip_check.disc_tracks < 2)
            return;
        for (const long sectors : rip_check.disc_sectors) {
            starts.push_back(leadout);
            leadout += sectors;
        }
    }
    msg(ctx.msgs, "%s", disc_id_lines(make_disc_ids(starts, leadout)).c_str());
}

void end_rip_check(const run_context& ctx)
{
    const settings_record& s = ctx.settings;
    const rip_check_state& rip_check = ctx.checks;
    if (s.verify == nullptr)
        return;
    const auto logged = static_cast<long>(rip_check.log.size());
    if (rip_check.disc_tracks < logged) {
        const std::string text = "the run wrote " + std::to_string(rip_check.disc_tracks) + " of the " +
                                 std::to_string(logged) + " tracks of the rip log ";
        error_exit(kind_verify, text.c_str(), s.verify);
    }
    if (rip_check.differing > 0) {
        const std::string text = std::to_string(rip_check.differing) + " of " +
                                 std::to_string(rip_check.compared) + " sums differ from the rip log ";
        error_exit(kind_verify, text.c_str(), s.verify);
    }
}
