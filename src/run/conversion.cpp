#include "run/conversion.h"

#include <ctime>
#include <new>

#include "audio/streams.h"
#include "audio/wav_header.h"
#include "base/durations.h"
#include "base/error.h"
#include "base/run_state.h"
#include "process/process.h"
#include "run/cut_control.h"
#include "run/statistics.h"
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

void sector_loop()
{
    for (;;) {
        std::size_t n = read_input(sector_buffer, sector_bytes);
        if (n % 4 != 0) {
            msg("Can only process data in multiples of 4 bytes, truncating %i bytes.\n",
                static_cast<int>(n % 4));
            n -= n % 4;
        }
        if (cut_control()) {
            rs.pinfo.n_in = static_cast<std::uint32_t>(n);
            rs.pinfo.at_eof = input_eof();
            process_chunk(sector_buffer, rs.pinfo, rs.fades, rs.detector);
            if (rs.run.silenceinfo) {
                report_step(rs.pinfo.n_out);
                write_output(rs.report.text.data(), rs.pinfo.n_out);
            } else {
                write_output(sector_buffer, rs.pinfo.n_out);
            }
        }
        if (n != static_cast<std::size_t>(sector_bytes) || input_eof())
            break;
    }
}

}  // namespace

void run_conversion()
{
    rs.run = settings;
    init_process_info(rs.pinfo, rs.run);
    if (rs.run.ncuts > 0) {
        rs.first_cut = cut_number(0);
        rs.last_cut = cut_number(rs.run.ncuts - 1);
    }
    const std::time_t start = std::time(nullptr);
    open_input(rs.run.infile);
    if (rs.run.informat == fmt_wav)
        read_wav_header();
    sector_loop();
    close_input();
    close_track();
    print_written("Wrote bytes total: ", rs.bytes_total, nullptr);
    print_elapsed("Exec time total:   ", start, "");
}
