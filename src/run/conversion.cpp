#include "run/conversion.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "audio/cd_input.h"
#include "audio/streams.h"
#include "audio/wav_header.h"
#include "base/durations.h"
#include "base/error.h"
#include "base/interrupt.h"
#include "base/run_state.h"
#include "process/process.h"
#include "run/cue_plan.h"
#include "run/cut_control.h"
#include "run/rip_check.h"
#include "run/silence_analysis.h"
#include "run/statistics.h"
#include "run/track_files.h"
#include "silence/report.h"

namespace {

// Two sectors: the chain works in place and never needs more.
unsigned char sector_buffer[2 * sector_bytes];
// The input's samples as CD audio, converted where the header says so.
cd_input source;

void report_step(const unsigned char* samples, std::uint32_t n_text)
{
    const char* title = rs.run.infile != nullptr ? rs.run.infile : "(stdin)";
    silence_info_step(rs.report, reinterpret_cast<const char*>(samples), n_text, rs.pinfo.at_eof, title,
                      rs.run.verbose, static_cast<std::uint64_t>(cd_bytes_read(source) / sector_bytes));
    rs.pinfo.n_out = static_cast<std::uint32_t>(rs.report.text.size());
}

// A chunk as read: where it lies, its length cut to whole frames, the bytes
// the cut dropped, and whether the input ended with it.
struct chunk_info {
    unsigned char* data = nullptr;
    std::size_t n = 0;
    int dropped = 0;
    int at_eof = 0;
};

// In place in the input's block, which the chain may change until the next read.
chunk_info read_chunk()
{
    chunk_info c;
    c.data = read_cd_input(source, sector_bytes, c.n);
    c.dropped = static_cast<int>(c.n % frame_bytes);
    c.n -= c.n % frame_bytes;
    c.at_eof = cd_input_eof(source);
    return c;
}

bool last_chunk(const chunk_info& c, std::size_t read)
{
    return read != static_cast<std::size_t>(sector_bytes) || c.at_eof;
}

// One chunk through the cut control, the chain and out.
void pass_chunk(const chunk_info& c)
{
    if (c.dropped != 0)
        msg("Can only process data in multiples of 4 bytes, truncating %i bytes.\n", c.dropped);
    if (!cut_control())
        return;
    unsigned char* samples = c.data;
    // The detector writes its text beyond the chunk, so it gets a buffer of its own.
    if (rs.run.silencecuts && samples != sector_buffer) {
        std::memcpy(sector_buffer, samples, c.n + static_cast<std::size_t>(c.dropped));
        samples = sector_buffer;
    }
    rs.pinfo.n_in = static_cast<std::uint32_t>(c.n);
    rs.pinfo.at_eof = c.at_eof;
    process_chunk(samples, rs.pinfo, rs.fades, rs.detector);
    if (rs.run.silenceinfo && !rs.detector.defer) {
        report_step(samples, rs.pinfo.n_out);
        write_output(rs.report.text.data(), rs.pinfo.n_out);
    } else {
        write_output(samples, rs.pinfo.n_out);
        add_track_samples(rs.run, samples, rs.pinfo.n_out);
    }
}

void sector_loop()
{
    for (;;) {
        const chunk_info c = read_chunk();
        pass_chunk(c);
        if (last_chunk(c, c.n + static_cast<std::size_t>(c.dropped)))
            break;
    }
}

// The fade-out of a track that ends where an unsized input ends: the chunks
// wait in a ring, one fade-out long, until the end is known, so that they
// pass the chain in the same order and with the same fades as from a file.
void sector_loop_holding_back(long held)
{
    const auto slots = static_cast<std::size_t>(held) + 1;
    std::vector<unsigned char> ring(slots * static_cast<std::size_t>(sector_bytes));
    std::vector<chunk_info> info(slots);
    std::size_t first = 0;
    std::size_t count = 0;
    const auto pass_first = [&] {
        std::memcpy(sector_buffer, &ring[first * sector_bytes], info[first].n);
        info[first].data = sector_buffer;
        pass_chunk(info[first]);
        first = (first + 1) % slots;
        --count;
    };
    for (;;) {
        const std::size_t slot = (first + count) % slots;
        info[slot] = read_chunk();
        if (info[slot].n != 0)
            std::memcpy(&ring[slot * sector_bytes], info[slot].data, info[slot].n);
        ++count;
        if (last_chunk(info[slot], info[slot].n + static_cast<std::size_t>(info[slot].dropped)))
            break;
        // The oldest has a whole fade-out after it: it cannot be in the fade.
        if (count == slots)
            pass_first();
    }
    // Now the input's size is known, and with it where the last track ends.
    rs.insize = cd_bytes_read(source);
    if (rs.cut_end == -1 || rs.cut_end == longest_input)
        rs.cut_end = input_sectors();
    while (count > 0)
        pass_first();
}

// No byte of the samples changes between input and output, and nothing but
// the output looks at them: the kernel may copy them. Whatever comes to read
// or change samples in the loop must be named here.
bool samples_pass_unchanged(const settings_record& s)
{
    if (s.informat == fmt_wav && !wav_input_is_cd_audio())
        return false;
    return s.iscale == 100 && s.fscale == 1.0f && (s.in_little != 0) == (s.out_little != 0) &&
           s.swapchannels == 0 && s.monostereo == 0 && s.fadein == 0 && s.fadeout == 0 && s.silencecuts == 0 &&
           s.silenceinfo == 0 && s.silencetracks == 0 && s.silencethresh_auto == 0 && s.silenceplot == nullptr &&
           s.tracks == 0 && s.checksums == 0;
}

}  // namespace

void run_conversion()
{
    rs.run = settings;
    init_process_info(rs.pinfo, rs.run);
    start_silence_analysis();
    if (rs.run.ncuts > 0) {
        rs.first_cut = cut_number(0);
        rs.last_cut = cut_number(rs.run.ncuts - 1);
    }
    const std::time_t start = std::time(nullptr);
    open_input(rs.run.infile);
    source = cd_input{};
    pcm_layout samples;
    if (rs.run.informat == fmt_wav && read_wav_header(samples, unread_wave_fault(rs.run, layout)))
        start_cd_conversion(source, samples);
    check_image_input(rs.run, rs.run.informat != fmt_wav || rs.wav_cd_audio != 0);
    if (!source.converting && samples_pass_unchanged(rs.run))
        pass_samples_by_kernel();
    if (fadeout_needs_ring(rs.run, rs.insize))
        sector_loop_holding_back(static_cast<long>(static_cast<unsigned long>(rs.run.fadeout) / sector_bytes));
    else
        sector_loop();
    // A signal after the last read is not missed: the run still stops short.
    stop_if_interrupted();
    finish_silence_analysis(cd_bytes_read(source));
    if (rs.declared_data >= 0 && rs.data_left > 0)
        msg("wav data ended after %li of %li bytes\n", rs.declared_data - rs.data_left, rs.declared_data);
    if (cd_input_saturated(source) > 0)
        msg("Saturated %li samples in the conversion\n", static_cast<long>(cd_input_saturated(source)));
    if (cd_input_nan(source) > 0)
        msg("Replaced %li NaN samples by silence in the conversion\n", static_cast<long>(cd_input_nan(source)));
    close_input();
    close_track(true);
    print_disc_ids(rs.run, layout, cd_bytes_read(source));
    check_tracks_reached(rs.run, layout, cd_bytes_read(source));
    write_track_sheets(rs.run, layout);
    print_written("Wrote bytes total: ", rs.bytes_total, nullptr);
    print_elapsed("Exec time total:   ", start, "");
    check_messages();
    stop_if_interrupted();
    end_rip_check(rs.run);
}
