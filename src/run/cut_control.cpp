#include "run/cut_control.h"

#include "base/durations.h"
#include "base/error.h"
#include "run/rip_check.h"
#include "run/statistics.h"
#include "run/track_files.h"

namespace {

long fade_sectors(long bytes)
{
    return static_cast<long>(static_cast<unsigned long>(bytes) / sector_bytes);
}

// Text output must not get zero bytes of silence mixed in.
bool writes_audio(const track_control& t)
{
    return t.ctx.settings.silencecuts == 0;
}

void write_silence(track_control& t, long count)
{
    static const unsigned char zeros[sector_bytes] = {};
    while (count > 0) {
        const long step = count < sector_bytes ? count : sector_bytes;
        write_track(t, zeros, static_cast<std::size_t>(step));
        count -= step;
    }
}

void check_fadeout(const track_control& t, process_info& pinfo, long s, long end)
{
    const long n = fade_sectors(t.ctx.settings.fadeout);
    if (s + n == end)
        pinfo.fadeout_left = static_cast<std::uint64_t>(n);
}

// All that is kept goes into one output: standard output, or the image.
bool one_output(const settings_record& s)
{
    return !named_output(s) || s.image != nullptr;
}

// The last track of --fix ends in silence to a whole sector, as any burner
// would pad it, so that no track holds zeros inside the album.
bool pads_to_sector(const track_control& t, int n)
{
    const settings_record& s = t.ctx.settings;
    return s.fix != 0 && n == s.ncuts - 1;
}

// The data bytes track n will hold, when the input's size says so before
// the first sample: its slice of the input with the silence around it.
long known_track_bytes(const track_control& t, int n)
{
    const run_context& ctx = t.ctx;
    const settings_record& s = ctx.settings;
    if (ctx.insize < 0)
        return -1;
    // The sector loop drops the 1 to 3 bytes of a last partial frame.
    const long audio_end = ctx.insize - ctx.insize % frame_bytes;
    long from = 0;
    long to = audio_end;
    if (s.ncuts != 0) {
        from = cut_number(ctx, n - 1) * sector_bytes;
        to = cut_number(ctx, one_output(s) ? s.ncuts - 1 : n) * sector_bytes;
    }
    to = to < audio_end ? to : audio_end;
    long audio = to > from ? to - from : 0;
    if (pads_to_sector(t, n))
        audio += (sector_bytes - audio % sector_bytes) % sector_bytes;
    return s.startsilence + audio + s.endsilence;
}

// What end_track_sums says of the track, kept for the job that says what
// the track holds once it is encoded.
std::string track_sums_text(run_context& ctx, bool last)
{
    messages& m = ctx.msgs;
    const bool holding = m.holding;
    std::string before = std::move(m.held);
    m.held.clear();
    m.holding = true;
    end_track_sums(ctx, last);
    std::string text = std::move(m.held);
    m.held = std::move(before);
    m.holding = holding;
    return text;
}

}  // namespace

void open_track(track_control& t, int n)
{
    const settings_record& s = t.ctx.settings;
    t.started = std::time(nullptr);
    t.name = named_output(s) ? output_track_file(s, t.ctx.layout, n) : std::string();
    track_opening track;
    track.name = t.name;
    track.known_bytes = known_track_bytes(t, n);
    track.input = t.input != nullptr ? t.input->descriptor() : -1;
    if (s.outformat == fmt_flac)
        track.tags = output_track_tags(s, t.ctx.layout, n);
    if (t.jobs != nullptr) {
        t.jobs->report_done();
        t.sink = t.jobs->open(t.settings, track);
    } else {
        t.sink = open_track_sink(t.settings, track, t.ctx.msgs);
    }
    const int number = output_track_number(t.ctx.layout, n);
    start_track_sums(t.ctx, number, !(t.ctx.layout.from_sheet && number == 0));
    if (writes_audio(t))
        write_silence(t, s.startsilence);
}

void write_track(track_control& t, const void* data, std::size_t count)
{
    if (count == 0)
        return;
    t.sink->write(data, count);
    add_track_samples(t.ctx, data, count);
}

void close_track(track_control& t, bool last)
{
    if (t.sink == nullptr)
        return;
    run_context& ctx = t.ctx;
    const settings_record& s = ctx.settings;
    if (writes_audio(t) && pads_to_sector(t, t.index)) {
        const long audio = t.sink->bytes() - t.sink->header_bytes() - s.startsilence;
        write_silence(t, (sector_bytes - audio % sector_bytes) % sector_bytes);
    }
    if (writes_audio(t))
        write_silence(t, s.endsilence);
    // A job encodes the track on and says what it wrote, then its sums, when
    // it is done.
    if (t.jobs != nullptr) {
        t.jobs->follow_written(track_sums_text(ctx, last));
        t.sink->finish();
        note_track_file(s, ctx.layout, t.index, t.name, t.sink->audio_bytes());
        t.sink.reset();
        t.jobs->report_done();
        return;
    }
    t.sink->finish();
    const long bytes = t.sink->bytes();
    const long audio = t.sink->audio_bytes();
    t.sink.reset();
    note_track_file(s, ctx.layout, t.index, t.name, audio);
    t.bytes_total += bytes;
    print_written(ctx.msgs, s.outformat, "Wrote bytes:       ", bytes,
                  !named_output(s) ? "(stdout)" : t.name.c_str());
    end_track_sums(ctx, last);
    print_elapsed(ctx.msgs, "Execution time:    ", t.started, "-\n");
    check_messages(ctx.msgs);
}

void finish_tracks(track_control& t)
{
    if (t.jobs != nullptr) {
        t.bytes_total += t.jobs->finish_all();
        check_messages(t.ctx.msgs);
    }
}

std::optional<fatal_exit> settle_jobs(track_control& t, bool interrupted)
{
    if (t.jobs == nullptr)
        return std::nullopt;
    if (t.sink != nullptr)
        t.sink->abandon(interrupted);
    return t.jobs->abandon(interrupted);
}

void abandon_track(track_control& t, bool interrupted)
{
    if (t.sink != nullptr) {
        t.sink->abandon(interrupted);
        t.sink.reset();
    }
    if (t.jobs != nullptr)
        t.jobs->abandon(interrupted);
}

const char* track_being_written(const track_control& t)
{
    if (t.sink == nullptr)
        return nullptr;
    return t.name.empty() ? "(stdout)" : t.name.c_str();
}

int cut_control(track_control& t, process_info& pinfo, bool defer)
{
    const run_context& ctx = t.ctx;
    const settings_record& s = ctx.settings;
    const long sector = t.next_sector;
    if (sector < t.first_cut) {
        t.next_sector = sector + 1;
        return 0;
    }
    if (sector == t.first_cut) {
        // An analysis of the whole input opens its output once its text is
        // known, so that a failed analysis leaves none.
        if (!defer)
            open_track(t, t.index);
        pinfo.fadein_left = static_cast<std::uint64_t>(fade_sectors(s.fadein));
        if (s.ncuts != 0)
            t.cut_end = track_end(ctx, one_output(s) ? s.ncuts - 1 : t.index);
        else if (s.fadeout != 0)
            t.cut_end = input_sectors(ctx.insize);
    }
    if (s.ncuts == 0) {
        if (s.fadeout != 0)
            check_fadeout(t, pinfo, sector, t.cut_end);
        t.next_sector = sector + 1;
        return 1;
    }
    if (one_output(s)) {
        if (s.fadeout != 0)
            check_fadeout(t, pinfo, sector, t.cut_end);
        t.next_sector = sector + 1;
        return sector < t.last_cut ? 1 : 0;
    }
    if (s.fadeout != 0)
        check_fadeout(t, pinfo, sector, t.cut_end);
    while (sector >= t.cut_end) {
        if (t.index >= s.ncuts - 1) {
            t.next_sector = sector + 1;
            return 0;
        }
        close_track(t, false);
        ++t.index;
        open_track(t, t.index);
        pinfo.fadein_left = static_cast<std::uint64_t>(fade_sectors(s.fadein));
        t.cut_end = track_end(ctx, t.index);
    }
    t.next_sector = sector + 1;
    return 1;
}

bool fadeout_needs_ring(const run_context& ctx)
{
    const settings_record& s = ctx.settings;
    if (s.fadeout == 0 || ctx.insize != -1 || s.silencecuts)
        return false;
    // With cut numbers only a last track that runs to the end fades there.
    return s.ncuts == 0 || cut_number(ctx, s.ncuts - 1) == longest_input;
}
