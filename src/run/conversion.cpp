#include "run/conversion.h"

#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "audio/streams.h"
#include "audio/wav_header.h"
#include "base/durations.h"
#include "base/error.h"
#include "base/run_state.h"
#include "process/process.h"
#include "run/cut_control.h"
#include "run/silence_analysis.h"
#include "run/statistics.h"
#include "run/track_files.h"
#include "silence/report.h"

namespace {

// Two sectors: the chain works in place and never needs more.
unsigned char sector_buffer[2 * sector_bytes];

void report_step(std::uint32_t n_text)
{
    const char* title = rs.run.infile != nullptr ? rs.run.infile : "(stdin)";
    try {
        silence_info_step(rs.report, reinterpret_cast<const char*>(sector_buffer), n_text,
                          rs.pinfo.at_eof, title, rs.run.verbose,
                          static_cast<std::uint64_t>(rs.bytes_in / sector_bytes));
    } catch (const std::bad_alloc&) {
        error_exit(kind_memory, "Could not allocate memory", nullptr);
    }
    rs.pinfo.n_out = static_cast<std::uint32_t>(rs.report.text.size());
}

// A chunk as read: its length cut to whole frames, the bytes the cut
// dropped, and whether the input ended with it.
struct chunk_info {
    std::size_t n = 0;
    int dropped = 0;
    int at_eof = 0;
};

chunk_info read_chunk(unsigned char* into)
{
    chunk_info c;
    c.n = read_input(into, sector_bytes);
    c.dropped = static_cast<int>(c.n % frame_bytes);
    c.n -= c.n % frame_bytes;
    c.at_eof = input_eof();
    return c;
}

bool last_chunk(const chunk_info& c, std::size_t read)
{
    return read != static_cast<std::size_t>(sector_bytes) || c.at_eof;
}

// One chunk through the cut control, the chain and out; it lies in the
// sector buffer.
void pass_chunk(const chunk_info& c)
{
    if (c.dropped != 0)
        msg("Can only process data in multiples of 4 bytes, truncating %i bytes.\n", c.dropped);
    if (!cut_control())
        return;
    rs.pinfo.n_in = static_cast<std::uint32_t>(c.n);
    rs.pinfo.at_eof = c.at_eof;
    process_chunk(sector_buffer, rs.pinfo, rs.fades, rs.detector);
    if (rs.run.silenceinfo && !rs.detector.defer) {
        report_step(rs.pinfo.n_out);
        write_output(rs.report.text.data(), rs.pinfo.n_out);
    } else {
        write_output(sector_buffer, rs.pinfo.n_out);
    }
}

void sector_loop()
{
    for (;;) {
        const chunk_info c = read_chunk(sector_buffer);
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
        pass_chunk(info[first]);
        first = (first + 1) % slots;
        --count;
    };
    for (;;) {
        const std::size_t slot = (first + count) % slots;
        info[slot] = read_chunk(&ring[slot * sector_bytes]);
        ++count;
        if (last_chunk(info[slot], info[slot].n + static_cast<std::size_t>(info[slot].dropped)))
            break;
        // The oldest has a whole fade-out after it: it cannot be in the fade.
        if (count == slots)
            pass_first();
    }
    // Now the input's size is known, and with it where the last track ends.
    rs.insize = rs.bytes_in;
    if (rs.cut_end == -1 || rs.cut_end == longest_input)
        rs.cut_end = input_sectors();
    while (count > 0)
        pass_first();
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
    if (rs.run.informat == fmt_wav)
        read_wav_header();
    if (fadeout_needs_ring(rs.run, rs.insize))
        sector_loop_holding_back(static_cast<long>(static_cast<unsigned long>(rs.run.fadeout) / sector_bytes));
    else
        sector_loop();
    finish_silence_analysis();
    if (rs.declared_data >= 0 && rs.data_left > 0)
        msg("wav data ended after %li of %li bytes\n", rs.declared_data - rs.data_left, rs.declared_data);
    close_input();
    close_track();
    write_track_sheets(rs.run, layout);
    print_written("Wrote bytes total: ", rs.bytes_total, nullptr);
    print_elapsed("Exec time total:   ", start, "");
    check_messages();
}
