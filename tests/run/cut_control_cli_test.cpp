/*
 * Runs the program with --cut numbers on built inputs and compares the tracks, the messages after
 * the report and the totals with values worked out here. Neighbouring cut numbers bound one track,
 * so an expected track is a sector range of the input with silence around it and, for cdr, zeros
 * up to a whole sector. A shared helper does this for the tables of numbered cdr tracks, while the
 * wav and standard output tests build their own expectation. Messages are joined in the order the
 * program must print them, so that order is tested too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/run_messages.h"

namespace {

constexpr long sector = 2352;

// Bytes [from, to) sectors of `input`, cut short at its end.
std::string sectors_of(const std::string& input, long from, long to)
{
    // Both ends are limited to the input, so a range past the end gives an empty string where
    // substr alone would throw. With 10 sectors and 1176 bytes, the range 10 to 11 gives the last
    // 1176 bytes.
    const auto size = static_cast<long>(input.size());
    const long begin = std::min(from * sector, size);
    const long end = std::min(to * sector, size);
    return input.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// Matches the names the program gives for the base "t", with at least two digits: t.01, t.10.
std::string track_name(int n)
{
    return n < 10 ? "t.0" + std::to_string(n) : "t." + std::to_string(n);
}

// A cdr input (big-endian, so cdr output is the same bytes) of `length` bytes.
std::string cdr_input(long length)
{
    // Builds one sector more than the whole ones, swaps, and only then cuts to length, so the swap
    // always sees complete samples. For 24520 bytes that is 11 sectors, 25872 bytes, cut back by
    // 1352.
    return swap_bytes(sectors_le(static_cast<std::size_t>(length / sector + 1)))
        .substr(0, static_cast<std::size_t>(length));
}

struct cut_row {
    const char* name;
    long length;                            // input bytes
    // Kept as text because they can carry a unit or a minus sign, as in "1s" or "-40".
    std::vector<std::string> cuts;          // after --cut
    // Ends may lie past the input, as in 10 to 11 for a partial last sector; sectors_of shortens
    // them.
    std::vector<std::pair<long, long>> tracks;  // sector ranges of the input, per track
    // A redirected file has a length that can be asked for, a pipe has none until it is read to
    // the end. Some rows run both ways for that reason, and those with negative cuts use a file.
    input_mode mode = input_mode::file;
};

// Runs a cutting row into tracks t.01 ... with cdr in and out and `extra`
// options; checks every track's bytes, that no further track exists, and
// every message after the report. `silence` = {start, end} sectors.
void check_cut_row(const cut_row& row, const std::vector<std::string>& extra = {},
                   std::pair<long, long> silence = {0, 0})
{
    SCOPED_TRACE(row.name);
    const std::string input = cdr_input(row.length);
    const scratch_dir dir;
    // The "--" keeps a negative cut such as "-40" from being read as an option, so `extra` has to
    // stand before --cut.
    const cli_result r =
        run_cli(std::vector<std::string>{"--incdr", "--outfile", "t"} + extra + std::vector<std::string>{"--cut", "--"} +
                    row.cuts,
                {.in = row.mode, .input = input, .cwd = dir.path()});
    // On failure this leaves only the helper, so the caller's loop still runs the rows that
    // follow.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(own_error_lines(r.err), "");
    std::string messages;
    long total = 0;
    int n = 0;
    for (const auto& [from, to] : row.tracks) {
        ++n;
        std::string expected = zeros(silence.first * sector) + sectors_of(input, from, to) +
                               zeros(silence.second * sector);
        messages += opening_w(track_name(n));
        // Zeros needed to fill the last sector; the outer remainder turns 2352 into 0 when it is
        // already full. Silence is counted first: 2 sectors, 5 sectors and 100 bytes, then 1
        // sector leave 100 bytes over, so 2252 are added after the end silence.
        const long missing = (sector - static_cast<long>(expected.size()) % sector) % sector;
        if (missing != 0) {
            expected += zeros(missing);
            messages += "cdr: padding " + std::to_string(missing) + " bytes\n";
        }
        EXPECT_EQ(read_file(dir.file(track_name(n))), expected) << track_name(n);
        const long size = static_cast<long>(expected.size());
        messages += track_stats(size, track_name(n), true);
        total += size;
    }
    // Looks for the next number after the last expected track, which is t.01 when no track is
    // expected.
    EXPECT_FALSE(file_exists(dir.file(track_name(n + 1)))) << track_name(n + 1);
    EXPECT_EQ(run_messages(r.out), messages + totals(total, true));
}

TEST(CutControl, TracksBetweenConsecutiveCutNumbers)
{
    // A 0 is the start as first cut and the end as last. Negative cuts count back from the length
    // with a partial sector counted whole: 10 sectors and 1176 bytes make 11, so -3 is 8 and -1 is
    // 10. "1s" is 75 sectors.
    const cut_row rows[] = {
        // The worked example, scaled down by 1000.
        {"worked example", 50 * sector, {"5", "20", "40"}, {{5, 20}, {20, 40}}},
        {"worked example from a pipe", 50 * sector, {"5", "20", "40"}, {{5, 20}, {20, 40}}, input_mode::pipe},
        {"last cut 0 is the end", 50 * sector, {"5", "20", "0"}, {{5, 20}, {20, 50}}},
        {"first cut 0 is the start", 50 * sector, {"0", "20"}, {{0, 20}}},
        {"equal first pair: empty first track", 50 * sector, {"10", "10", "20"}, {{10, 10}, {10, 20}}},
        {"equal last pair: empty last track", 50 * sector, {"10", "20", "20"}, {{10, 20}, {20, 20}}},
        {"three equal", 50 * sector, {"10", "10", "10", "30"}, {{10, 10}, {10, 10}, {10, 30}}},
        {"cut beyond the end shortens the track", 50 * sector, {"10", "60", "70"}, {{10, 50}}},
        {"later tracks beyond the end are not made", 50 * sector, {"10", "30", "60", "70"},
         {{10, 30}, {30, 50}}},
        {"negative cuts count from the end", 50 * sector, {"-40", "-10", "0"}, {{10, 40}, {40, 50}}},
        {"negative with a partial last sector", 10 * sector + 1176, {"-3", "-1", "0"}, {{8, 10}, {10, 11}}},
        {"cut in seconds", 200 * sector, {"1s", "2s"}, {{75, 150}}},
        // 10 whole sectors: an 11th pass reads nothing, is counted as sector
        // 10 and so opens the track that starts there.
        {"cut at the end of 10 whole sectors", 10 * sector, {"0", "10", "20"}, {{0, 10}, {10, 10}}},
        {"the same from a pipe", 10 * sector, {"0", "10", "20"}, {{0, 10}, {10, 10}}, input_mode::pipe},
        {"short last chunk", 10 * sector + 1000, {"0", "10", "20"}, {{0, 10}, {10, 11}}, input_mode::pipe},
        {"no pass after a short last chunk", 10 * sector + 1000, {"0", "11", "20"}, {{0, 11}}, input_mode::pipe},
        {"input ends before the first cut", 5 * sector, {"10", "20"}, {}},
        // The empty pass after 10 whole sectors is sector 10.
        {"first cut at the end of the input: one empty track", 10 * sector, {"10", "20"}, {{10, 10}}},
        {"input ends before the first cut, pipe", 5 * sector, {"10", "20"}, {}, input_mode::pipe},
    };
    for (const cut_row& row : rows)
        check_cut_row(row);
}

TEST(CutControl, StartAndEndSilenceGoIntoEveryTrack)
{
    const cut_row rows[] = {
        {"two tracks", 30 * sector, {"5", "10", "20"}, {{5, 10}, {10, 20}}},
        {"empty tracks too", 30 * sector, {"10", "10", "20", "20"}, {{10, 10}, {10, 20}, {20, 20}}},
        {"partial last track: silence before the padding", 10 * sector + 100, {"5", "0"}, {{5, 11}}},
    };
    // The pair must agree with the options: two sectors before and one after. Even an empty track
    // then holds 3 * 2352 = 7056 bytes.
    for (const cut_row& row : rows)
        check_cut_row(row, {"--ss", "2", "--es", "1C"}, {2, 1});
}

TEST(CutControl, WavTracksEachGetTheirOwnHeader)
{
    const std::string le = sectors_le(30);
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav_file(le));
    const cli_result r = run_cli({"--towav", "--ss", "1", "-r", "in.wav", "-w", "t", "--cut", "5", "5", "12", "0"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The last cut, 0, stands for the end at sector 30, and the equal pair 5 5 gives a track
    // holding only silence.
    const std::pair<long, long> tracks[] = {{5, 5}, {5, 12}, {12, 30}};
    // This input is a named file, so a message about opening it comes first. The other tests feed
    // standard input and expect none.
    std::string messages = opening_r("in.wav");
    long total = 0;
    int n = 0;
    for (const auto& [from, to] : tracks) {
        ++n;
        // The header is built over silence and audio together, so its sizes must include the
        // silence.
        const std::string expected = wav_file(zeros(sector) + sectors_of(le, from, to));
        EXPECT_EQ(read_file(dir.file(track_name(n))), expected) << n;
        // Header bytes count in the track size and so in the totals.
        const long size = static_cast<long>(expected.size());
        messages += opening_w(track_name(n)) + track_stats(size, track_name(n), false);
        total += size;
    }
    EXPECT_EQ(run_messages(r.out), messages + totals(total, false));
}

TEST(CutControl, OneCutToStandardOutput)
{
    const std::string input = cdr_input(30 * sector);
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
        bool cdr;
    };
    // Each row has one pair of cuts and no output name. The input is big-endian, so the wav row
    // swaps its range first, and equal cuts still give a header in wav but no bytes at all in cdr.
    const row rows[] = {
        {"sectors between the cuts", {"--cut", "5", "20"}, sectors_of(input, 5, 20), true},
        {"to the end", {"--cut", "25", "0"}, sectors_of(input, 25, 30), true},
        {"beyond the end", {"--cut", "25", "40"}, sectors_of(input, 25, 30), true},
        {"equal cuts: no audio", {"--cut", "7", "7"}, "", true},
        {"equal cuts: silence only", {"--ss", "1", "--es", "1", "--cut", "7", "7"}, zeros(2 * sector), true},
        {"wav of equal cuts: header only", {"--towav", "--cut", "7", "7"}, wav_header44(0), false},
        {"wav", {"--towav", "--cut", "1", "3"}, wav_file(swap_bytes(sectors_of(input, 1, 3))), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const cli_result res =
            run_cli(std::vector<std::string>{"--incdr"} + r.args,
                    {.in = input_mode::file, .input = input, .out = output_mode::file});
        ASSERT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(res.out, r.expected);
        const long size = static_cast<long>(r.expected.size());
        // The audio takes standard output, so the messages are looked for on standard error, with
        // no line about opening an output.
        EXPECT_EQ(run_messages(res.err), track_stats(size, "(stdout)", r.cdr) + totals(size, r.cdr));
    }
}

// The input ends at sector 5 and the first cut is at 10, so no track begins: the run still
// succeeds, and totals of zero come without track statistics.
TEST(CutControl, NoOutputBeforeTheFirstCutToStandardOutput)
{
    const cli_result r = run_cli({"--incdr", "--cut", "10", "20"},
                                 {.in = input_mode::pipe, .input = cdr_input(5 * sector)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(run_messages(r.err), totals(0, true));
}

}  // namespace
