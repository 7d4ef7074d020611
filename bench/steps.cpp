// Per-sector cost of every processing step, one benchmark per step and byte
// order, so that a regression in one step shows by itself. Each iteration is
// one whole sector (2352 bytes) processed in place.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <nettle/md5.h>
#include <zlib.h>

#include "base/cd.h"
#include "base/sample_order.h"
#include "base/settings.h"
#include "checksum/checksum_stream.h"
#include "checksum/track_sums.h"
#include "process/fade.h"
#include "process/mono.h"
#include "process/process.h"
#include "process/scale.h"
#include "silence/detect.h"
#include "silence/report.h"

namespace {

constexpr std::uint32_t sector = sector_bytes;

// Two sectors, as the sector loop has; the first holds noise at a moderate
// level, so no scale saturates and every branch goes the usual way.
struct sector_buffer {
    alignas(16) unsigned char bytes[2 * sector];
    explicit sector_buffer(bool silent = false)
    {
        std::uint32_t state = 987654321;
        for (std::uint32_t i = 0; i < sector; i += 2) {
            state = state * 1664525u + 1013904223u;
            const auto v = silent ? 0 : static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) % 16001 - 8000);
            std::memcpy(bytes + i, &v, 2);
        }
        std::memset(bytes + sector, 0, sector);
    }
};

// in_little, out_little as on the command line; the host's order from the host.
process_info make_pinfo(int in_little, int out_little)
{
    settings_record s;
    s.in_little = in_little;
    s.out_little = out_little;
    process_info pinfo;
    init_process_info(pinfo, s);
    pinfo.n_in = sector;
    return pinfo;
}

void finish(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sector);
}

template <typename Step>
void run_step(benchmark::State& state, process_info pinfo, Step step, bool silent = false)
{
    sector_buffer buf(silent);
    for (auto _ : state) {
        step(buf.bytes, pinfo);
        benchmark::DoNotOptimize(buf.bytes);
        benchmark::ClobberMemory();
    }
    finish(state);
}

// The cost every step is measured against: one copy of a sector.
void BM_memcpy_sector(benchmark::State& state)
{
    sector_buffer from;
    sector_buffer to;
    for (auto _ : state) {
        std::memcpy(to.bytes, from.bytes, sector);
        benchmark::DoNotOptimize(to.bytes);
        benchmark::ClobberMemory();
    }
    finish(state);
}
BENCHMARK(BM_memcpy_sector);

void BM_swap_sample_bytes(benchmark::State& state)
{
    run_step(state, make_pinfo(1, 0),
             [](unsigned char* b, process_info&) { swap_sample_bytes(b, sector / 2); });
}
BENCHMARK(BM_swap_sample_bytes);

void BM_convert_byte_order_swap(benchmark::State& state)
{
    run_step(state, make_pinfo(1, 0), convert_byte_order);
}
BENCHMARK(BM_convert_byte_order_swap);

void BM_convert_byte_order_same(benchmark::State& state)
{
    run_step(state, make_pinfo(0, 0), convert_byte_order);
}
BENCHMARK(BM_convert_byte_order_same);

// Arguments: input order, output order (1 little, 0 big).
void BM_scale_int(benchmark::State& state)
{
    process_info pinfo = make_pinfo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pinfo.iscale = 50;
    run_step(state, pinfo, scale_int);
}
BENCHMARK(BM_scale_int)->ArgNames({"in_little", "out_little"})->ArgsProduct({{1, 0}, {1, 0}});

void BM_scale_float(benchmark::State& state)
{
    process_info pinfo = make_pinfo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pinfo.fscale = 0.7f;
    run_step(state, pinfo, scale_float);
}
BENCHMARK(BM_scale_float)->ArgNames({"in_little", "out_little"})->ArgsProduct({{1, 0}, {1, 0}});

void BM_to_host_order_swap(benchmark::State& state)
{
    run_step(state, make_pinfo(!machine_little, !machine_little), to_host_order);
}
BENCHMARK(BM_to_host_order_swap);

void BM_to_mono_and_back(benchmark::State& state)
{
    run_step(state, make_pinfo(1, 1), to_mono_and_back);
}
BENCHMARK(BM_to_mono_and_back);

void BM_swap_channels(benchmark::State& state)
{
    run_step(state, make_pinfo(1, 1), swap_channels);
}
BENCHMARK(BM_swap_channels);

// A fade long enough never to end while the benchmark runs.
void BM_apply_fades(benchmark::State& state)
{
    process_info pinfo = make_pinfo(1, 1);
    pinfo.fadeout_left = std::uint64_t{1} << 40;
    fade_state fades;
    run_step(state, pinfo, [&fades](unsigned char* b, process_info& p) { apply_fades(b, p, fades); });
}
BENCHMARK(BM_apply_fades);

void BM_silence_test(benchmark::State& state)
{
    run_step(state, make_pinfo(1, 1),
             [](unsigned char* b, process_info& p) {
                 benchmark::DoNotOptimize(silence_test(b, p.n_in, p.silencethresh));
             });
}
BENCHMARK(BM_silence_test);

// Argument: 1 for a sector of sound, 0 for a silent one.
void BM_silence_cut_step(benchmark::State& state)
{
    silence_detector det;
    run_step(state, make_pinfo(1, 1),
             [&det](unsigned char* b, process_info& p) {
                 benchmark::DoNotOptimize(
                     silence_cut_step(b, p.n_in, p.at_eof != 0, p.silencethresh, p.silencedelay, det));
             },
             state.range(0) == 0);
}
BENCHMARK(BM_silence_cut_step)->ArgName("sound")->Arg(1)->Arg(0);

// The detector's usual step, none, and the step that closes an interval.
void BM_silence_info_step(benchmark::State& state)
{
    silence_step step;
    step.line = {state.range(0) != 0, 4500, 9000};
    silence_report report;
    std::uint64_t sectors = 0;
    for (auto _ : state) {
        silence_info_step(report, step, false, "in.wav", false, ++sectors);
        benchmark::DoNotOptimize(report.text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sector);
}
BENCHMARK(BM_silence_info_step)->ArgName("cut_line")->Arg(0)->Arg(1);

// The whole chain for the option sets of the command-line benchmark.
enum chain_case : int {
    wav_to_cdr,
    cdr_to_cdr,
    iscale_50,
    fscale_07,
    monostereo,
    swapchannels,
    fading,
    silencecuts,
};

const char* const chain_names[] = {"wav_to_cdr", "cdr_to_cdr",   "iscale_50", "fscale_0.7",
                                   "monostereo", "swapchannels", "fading",    "silencecuts"};

void BM_process_chunk(benchmark::State& state)
{
    const auto which = static_cast<chain_case>(state.range(0));
    state.SetLabel(chain_names[which]);
    process_info pinfo = make_pinfo(which == cdr_to_cdr ? 0 : 1, which == silencecuts ? machine_little : 0);
    switch (which) {
    case iscale_50: pinfo.iscale = 50; break;
    case fscale_07: pinfo.fscale = 0.7f; break;
    case monostereo: pinfo.monostereo = 3; break;
    case swapchannels: pinfo.swapchannels = 1; break;
    case fading: pinfo.fadeout_left = std::uint64_t{1} << 40; break;
    case silencecuts: pinfo.silencecuts = 1; break;
    case wav_to_cdr:
    case cdr_to_cdr: break;
    }
    fade_state fades;
    silence_detector detector;
    sector_buffer buf;
    for (auto _ : state) {
        pinfo.n_in = sector;
        process_chunk(buf.bytes, pinfo, fades, detector);
        benchmark::DoNotOptimize(buf.bytes);
        benchmark::ClobberMemory();
    }
    finish(state);
}
BENCHMARK(BM_process_chunk)->ArgName("case")->DenseRange(wav_to_cdr, silencecuts);

// The sums of --checksums, each alone, then all of them as a run takes them:
// the MD5 in its thread, so the sector's cost there is the slower side's.
void BM_crc32(benchmark::State& state)
{
    sector_buffer buf;
    uLong crc = crc32_z(0, nullptr, 0);
    for (auto _ : state) {
        crc = crc32_z(crc, buf.bytes, sector);
        benchmark::DoNotOptimize(crc);
    }
    finish(state);
}
BENCHMARK(BM_crc32);

void BM_md5(benchmark::State& state)
{
    sector_buffer buf;
    md5_ctx md5;
    md5_init(&md5);
    for (auto _ : state) {
        md5_update(&md5, sector, buf.bytes);
        benchmark::DoNotOptimize(md5);
    }
    finish(state);
}
BENCHMARK(BM_md5);

void BM_accuraterip(benchmark::State& state)
{
    sector_buffer buf;
    accuraterip_state ar;
    start_accuraterip(ar, false);
    for (auto _ : state) {
        feed_accuraterip(ar, buf.bytes, sector / 4);
        benchmark::DoNotOptimize(ar.low);
    }
    finish(state);
}
BENCHMARK(BM_accuraterip);

// Argument: 1 for little-endian frames, 0 for big-endian ones.
void BM_track_checksums(benchmark::State& state)
{
    sector_buffer buf;
    checksum_stream stream;
    start_track_checksums(stream, true);
    for (auto _ : state)
        feed_track_checksums(stream, buf.bytes, sector / 4, state.range(0) != 0);
    benchmark::DoNotOptimize(finish_track_checksums(stream, true));
    finish(state);
}
BENCHMARK(BM_track_checksums)->ArgName("little")->Arg(1)->Arg(0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
