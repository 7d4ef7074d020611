#include "run/conversion.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "audio/source_sequence.h"
#include "audio/sources.h"
#include "base/durations.h"
#include "base/error.h"
#include "process/process.h"
#include "run/cue_plan.h"
#include "run/cut_control.h"
#include "run/progress.h"
#include "run/joined_inputs.h"
#include "run/rip_check.h"
#include "run/silence_analysis.h"
#include "run/statistics.h"
#include "run/track_files.h"
#include "silence/report.h"

namespace {

// The run from the input's first read to its last track: the source, the
// tracks, and the chain's records from chunk to chunk.
struct conversion {
    explicit conversion(run_context& c) : ctx(c), tracks(c) {}

    run_context& ctx;
    std::unique_ptr<input_source> source;
    track_control tracks;
    process_info pinfo;
    fade_state fades;
    silence_detector detector;
    silence_report report;
    std::string text;  // what a silence mode writes for the chunk
    progress_line progress;
    std::string title;  // the input, as the silence table names it
};

// A chunk as read: where it lies, its length cut to whole frames, the bytes
// the cut dropped, and whether the input ended with it.
struct chunk_info {
    unsigned char* data = nullptr;
    std::size_t n = 0;
    int dropped = 0;
    int at_eof = 0;
};

// In place in the source, which the chain may change until the next read.
chunk_info read_chunk(conversion& c)
{
    chunk_info chunk;
    chunk.data = c.source->read(sector_bytes, chunk.n);
    chunk.dropped = static_cast<int>(chunk.n % frame_bytes);
    chunk.n -= chunk.n % frame_bytes;
    chunk.at_eof = c.source->at_end() ? 1 : 0;
    return chunk;
}

bool last_chunk(const chunk_info& chunk, std::size_t read)
{
    return read != static_cast<std::size_t>(sector_bytes) || chunk.at_eof;
}

// What a silence mode writes for the chunk: the report's rows, or the cut numbers.
void write_silence_text(conversion& c, bool at_eof)
{
    const settings_record& s = c.ctx.settings;
    const silence_step& step = c.pinfo.silence;
    if (s.silenceinfo && !c.detector.defer) {
        silence_info_step(c.report, step, at_eof, c.title.c_str(), s.verbose != 0,
                          static_cast<std::uint64_t>(c.source->bytes_read() / sector_bytes));
        write_track(c.tracks, c.report.text.data(), c.report.text.size());
        return;
    }
    c.text.clear();
    append_cut_text(c.text, step, s.verbose != 0);
    write_track(c.tracks, c.text.data(), c.text.size());
}

// One chunk through the cut control, the chain and out.
void pass_chunk(conversion& c, const chunk_info& chunk)
{
    if (chunk.dropped != 0)
        msg(c.ctx.msgs, "Can only process data in multiples of 4 bytes, truncating %i bytes.\n", chunk.dropped);
    if (!cut_control(c.tracks, c.pinfo, c.detector.defer != 0))
        return;
    c.pinfo.n_in = static_cast<std::uint32_t>(chunk.n);
    c.pinfo.at_eof = chunk.at_eof;
    process_chunk(chunk.data, c.pinfo, c.fades, c.detector);
    if (c.ctx.settings.silencecuts)
        write_silence_text(c, chunk.at_eof != 0);
    else
        write_track(c.tracks, chunk.data, c.pinfo.n_out);
}

void sector_loop(conversion& c)
{
    for (;;) {
        const chunk_info chunk = read_chunk(c);
        pass_chunk(c, chunk);
        tick_progress(c.progress, c.ctx.msgs, c.source->bytes_read());
        if (last_chunk(chunk, chunk.n + static_cast<std::size_t>(chunk.dropped)))
            break;
    }
}

// The fade-out of a track that ends where an unsized input ends: the chunks
// wait in a ring, one fade-out long, until the end is known, so that they
// pass the chain in the same order and with the same fades as from a file.
void sector_loop_holding_back(conversion& c, long held)
{
    const auto slots = static_cast<std::size_t>(held) + 1;
    std::vector<unsigned char> ring(slots * static_cast<std::size_t>(sector_bytes));
    std::vector<chunk_info> info(slots);
    std::size_t first = 0;
    std::size_t count = 0;
    const auto pass_first = [&] {
        pass_chunk(c, info[first]);
        first = (first + 1) % slots;
        --count;
    };
    for (;;) {
        const std::size_t slot = (first + count) % slots;
        info[slot] = read_chunk(c);
        tick_progress(c.progress, c.ctx.msgs, c.source->bytes_read());
        if (info[slot].n != 0)
            std::memcpy(&ring[slot * sector_bytes], info[slot].data, info[slot].n);
        info[slot].data = &ring[slot * sector_bytes];
        ++count;
        if (last_chunk(info[slot], info[slot].n + static_cast<std::size_t>(info[slot].dropped)))
            break;
        // The oldest has a whole fade-out after it: it cannot be in the fade.
        if (count == slots)
            pass_first();
    }
    // Now the input's size is known, and with it where the last track ends.
    c.ctx.insize = c.source->bytes_read();
    if (c.tracks.cut_end == -1 || c.tracks.cut_end == longest_input || c.tracks.cut_end == no_track_end)
        c.tracks.cut_end = input_sectors(c.ctx.insize);
    while (count > 0)
        pass_first();
}

// No byte of the samples changes between input and output, and nothing but
// the output looks at them (an encoder does): the kernel may copy them. Whatever comes to read
// or change samples in the loop must be named here.
bool samples_pass_unchanged(const settings_record& s)
{
    return s.outformat != fmt_flac && s.iscale == 100 && s.fscale == 1.0f && (s.in_little != 0) == (s.out_little != 0) &&
           s.swapchannels == 0 && s.monostereo == 0 && s.fadein == 0 && s.fadeout == 0 && s.silencecuts == 0 &&
           s.silenceinfo == 0 && s.silencetracks == 0 && s.silencethresh_auto == 0 && s.silenceplot == nullptr &&
           s.tracks == 0 && s.checksums == 0;
}

void run(conversion& c)
{
    run_context& ctx = c.ctx;
    const settings_record& s = ctx.settings;
    init_process_info(c.pinfo, s);
    start_silence_analysis(s, c.detector, ctx.insize);
    if (s.ncuts > 0) {
        c.tracks.first_cut = cut_number(ctx, 0);
        c.tracks.last_cut = track_end(ctx, s.ncuts - 1);
    }
    const std::time_t start = std::time(nullptr);
    if (s.outformat == fmt_flac && named_output(s))
        c.tracks.jobs = std::make_unique<track_jobs>(ctx.msgs, job_count(s.jobs));
    c.title = input_title(s, ctx.layout);
    // The run's inputs as one stream; a sequence of one is that input's own
    // source. The joined ones are read where the layout holds them.
    if (ctx.layout.joined.empty()) {
        std::vector<input_spec> one = {input_of(s)};
        one.front().not_framed = unread_wave_fault(s, ctx.layout);
        one.front().not_flac = unread_flac_fault(s, ctx.layout);
        c.source = ctx.held != nullptr ? open_held_input(*ctx.held, one.front(), ctx.msgs)
                                       : open_source_sequence(one, ctx.msgs);
    } else {
        c.source = open_source_sequence(ctx.layout.joined, ctx.msgs);
    }
    c.tracks.input = c.source.get();
    check_image_input(s, c.source->cd_audio_on_disk());
    if (c.source->cd_audio_on_disk() && samples_pass_unchanged(s))
        c.source->hand_to_kernel();
    // What a cut run leaves out at the start is passed over where the source
    // can do so exactly, rather than decoded.
    if (c.tracks.first_cut > 0)
        c.tracks.next_sector = c.source->skip(c.tracks.first_cut * sector_bytes) / sector_bytes;
    start_progress(c.progress, ctx.msgs, ctx.insize);
    if (fadeout_needs_ring(ctx))
        sector_loop_holding_back(c, static_cast<long>(static_cast<unsigned long>(s.fadeout) / sector_bytes));
    else
        sector_loop(c);
    // A signal after the last read is not missed: the run still stops short.
    stop_if_interrupted();
    finish_silence_analysis(c.tracks, c.detector, c.report, c.source->bytes_read());
    c.source->report_end(ctx.msgs);
    c.source->close();
    close_track(c.tracks, true);
    finish_tracks(c.tracks);
    print_disc_ids(ctx, c.source->bytes_read());
    check_tracks_reached(s, ctx.layout, c.source->bytes_read());
    write_track_sheets(s, ctx.layout, ctx.msgs);
    print_written(ctx.msgs, s.outformat, "Wrote bytes total: ", c.tracks.bytes_total, nullptr);
    print_elapsed(ctx.msgs, "Exec time total:   ", start, "");
    check_messages(ctx.msgs);
    stop_if_interrupted();
    end_rip_check(ctx);
}

}  // namespace

void run_conversion(run_context& ctx)
{
    conversion c(ctx);
    try {
        run(c);
    } catch (fatal_exit& e) {
        erase_line(ctx.msgs);
        const bool interrupted = e.signal != 0;
        // A track that failed in its job is the first one not whole: the run
        // ends with its fault, as it would have with one job.
        if (std::optional<fatal_exit> failed = settle_jobs(c.tracks, interrupted); failed && !e.written)
            e = *failed;
        // What the tracks said goes out before the error line, in the order
        // written even where both share a stream; the line goes out before
        // what the open track holds back does.
        if (ctx.msgs.stream != nullptr)
            std::fflush(ctx.msgs.stream);
        if (!e.written) {
            if (e.signal != 0)
                e.lines = interrupted_lines(e.signal, track_being_written(c.tracks));
            write_error_lines(ctx.errors, e.lines);
            e.written = true;
        }
        abandon_track(c.tracks, interrupted);
        throw;
    } catch (const std::bad_alloc&) {
        erase_line(ctx.msgs);
        settle_jobs(c.tracks, false);
        if (ctx.msgs.stream != nullptr)
            std::fflush(ctx.msgs.stream);
        write_memory_error(ctx.errors);
        abandon_track(c.tracks, false);
        throw fatal_exit{kind_memory, {}, 0, true};
    }
}
