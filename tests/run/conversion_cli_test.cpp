/*
 * Runs the command-line program on generated audio and compares both the bytes it writes and the
 * messages it prints with values computed here. Expected output starts from little-endian samples,
 * which are cut, swapped, surrounded by silence or padded as the case demands, and then given a
 * header where the format has one. The size of that result feeds the expected statistics, so audio
 * and messages are checked against each other. Cases that write files use a scratch directory as
 * working directory, which keeps the names in the messages short and relative.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/sample_layouts.h"
#include "support/run_messages.h"

namespace {

// Bytes in one CD audio sector: 588 stereo frames of 4 bytes. Silence lengths, padding and the C
// counts in the statistics are all in this unit.
constexpr long sector = 2352;

// Little-endian sample bytes in the layout's order (headerless).
std::string in_order(const layout& l, const std::string& le)
{
    return l.little ? le : swap_bytes(le);
}

// The complete file a layout stands for. The header is made after the samples are put in order,
// since it carries their byte count, and that count leaves out the header itself.
std::string as_file(const layout& l, const std::string& le)
{
    const std::string data = in_order(l, le);
    return l.wav ? wav_header44(static_cast<std::uint32_t>(data.size())) + data : data;
}

// Crosses each layout with each other one and with itself, with and without --swapchannels, so a
// conversion that only works towards one format is noticed.
TEST(Conversion, EveryFormatPairConvertsEverySample)
{
    const std::string le = sectors_le(3);
    for (const bool swap : {false, true}) {
        for (const layout& from : layouts) {
            for (const layout& to : layouts) {
                SCOPED_TRACE(std::string(from.name) + " -> " + to.name + (swap ? ", swapped" : ""));
                // A new directory for each pair, so an o.01 left by an earlier pair cannot satisfy
                // the comparison.
                const scratch_dir dir;
                write_file(dir.file("in"), as_file(from, le));
                std::vector<std::string> args = from.in_args + to.out_args;
                if (swap)
                    args.push_back("--swapchannels");
                const cli_result r = run_cli(args + std::vector<std::string>{"in", "o"}, {.cwd = dir.path()});
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(own_error_lines(r.err), "");
                // The channel swap is applied to the little-endian source, before the target's
                // byte order and header, so one helper call serves all the layouts.
                const std::string expected = as_file(to, swap ? swap_frames(le) : le);
                EXPECT_EQ(read_file(dir.file("o.01")), expected);
                // Taken from the whole file, so for wav the reported size includes the header.
                const long size = static_cast<long>(expected.size());
                EXPECT_EQ(run_messages(r.out), opening_r("in") + opening_w("o.01") +
                                                   track_stats(size, "o.01", to.cdr) + totals(size, to.cdr));
            }
        }
    }
}

// When the audio goes to standard output, the statistics must move to the other stream, or they
// would end up inside the samples. Comparing res.out with the exact audio shows that nothing else
// got in. No opening lines are expected, as neither input nor output is a named file.
TEST(Conversion, StandardOutputGetsAudioAndTheMessagesGoToStandardError)
{
    const std::string le = sectors_le(2);
    struct row {
        const char* name;
        std::vector<std::string> args;
        output_mode out;
        std::string expected;
        bool cdr;
    };
    // An empty argument list and the explicit pair of dashes must behave alike: cdr audio, which
    // is the big-endian form of the samples, on standard output.
    const row rows[] = {
        {"cdr to a pipe", {}, output_mode::pipe, swap_bytes(le), true},
        {"raw little to a pipe", {"--toraw", "-o"}, output_mode::pipe, le, false},
        {"cdr to a file", {}, output_mode::file, swap_bytes(le), true},
        {"wav to a file", {"--towav"}, output_mode::file, wav_file(le), false},
        {"named -", {"-", "-"}, output_mode::pipe, swap_bytes(le), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const cli_result res = run_cli(r.args, {.in = input_mode::pipe, .input = wav_file(le), .out = r.out});
        ASSERT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(res.out, r.expected);
        const long size = static_cast<long>(r.expected.size());
        EXPECT_EQ(run_messages(res.err), track_stats(size, "(stdout)", r.cdr) + totals(size, r.cdr));
    }
}

TEST(Conversion, WavHeaderIsWrittenAtOpenAndRewrittenAtClose)
{
    const std::string le = sectors_le(3);
    const scratch_dir dir;
    write_file(dir.file("in"), wav_file(le));
    const cli_result r = run_cli({"--towav", "--ss", "1", "--es", "2", "in", "o"}, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The data size covers start silence, audio and end silence.
    const std::string body = zeros(sector) + le + zeros(2 * sector);
    const std::string expected = wav_header44(static_cast<std::uint32_t>(body.size())) + body;
    EXPECT_EQ(read_file(dir.file("o.01")), expected);
    const long size = static_cast<long>(expected.size());
    EXPECT_EQ(run_messages(r.out),
              opening_r("in") + opening_w("o.01") + track_stats(size, "o.01", false) + totals(size, false));
}

// Input that ends inside a 4-byte frame loses the incomplete frame, and the message names the
// number of bytes dropped. For cdr the padding is then worked out from the shortened length.
TEST(Conversion, LengthNotAMultipleOfFourIsTruncated)
{
    const std::string le = sectors_le(11);
    struct row {
        long length;
        bool cdr;
    };
    // No length here is a multiple of 4, because the truncation message is expected for each row.
    // The 3-byte row keeps nothing and still has to produce an output with its statistics.
    const row rows[] = {
        {10 * sector + 1001, false},
        {10 * sector + 1002, false},
        {10 * sector + 1003, true},
        {3, false},
        {sector + 2, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.length);
        const scratch_dir dir;
        const std::string input = le.substr(0, static_cast<std::size_t>(r.length));
        const std::vector<std::string> out_args =
            r.cdr ? std::vector<std::string>{} : std::vector<std::string>{"--toraw", "-o"};
        const cli_result res = run_cli(std::vector<std::string>{"--inraw", "-i", "--outfile", "o"} + out_args,
                                       {.in = input_mode::pipe, .input = input, .cwd = dir.path()});
        ASSERT_EQ(res.status, 0) << res.err;
        // Integer division rounds down to whole frames: 24523 / 4 * 4 = 24520, so 3 bytes go.
        const long kept = r.length / 4 * 4;
        std::string expected = input.substr(0, static_cast<std::size_t>(kept));
        std::string padding;
        if (r.cdr) {
            expected = swap_bytes(expected);
            // For 24520 bytes the last sector holds 1000, so 1352 are missing. The outer remainder
            // turns a full sector's worth of padding into 0 when the length already fits, as with
            // the 2354-byte row, which keeps exactly 2352.
            const long missing = (sector - kept % sector) % sector;
            expected += zeros(missing);
            if (missing != 0)
                padding = "cdr: padding " + std::to_string(missing) + " bytes\n";
        }
        EXPECT_EQ(read_file(dir.file("o.01")), expected);
        const long size = static_cast<long>(expected.size());
        // The message comes as the chunk is read, before the cut control
        // opens the output at the first one.
        const std::string truncating = "Can only process data in multiples of 4 bytes, truncating " +
                                       std::to_string(r.length % 4) + " bytes.\n";
        const std::string opening = r.length < sector ? truncating + opening_w("o.01")
                                                      : opening_w("o.01") + truncating;
        EXPECT_EQ(run_messages(res.out),
                  opening + padding + track_stats(size, "o.01", r.cdr) + totals(size, r.cdr));
    }
}

// No input bytes at all still yield an output file, with a header stating 0 data bytes for wav and
// with any requested silence. The input is declared as cdr, which has no header that could be
// lacking.
TEST(Conversion, EmptyInputMakesAnOutputWithOnlyHeaderAndSilence)
{
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
        bool cdr;
    };
    const row rows[] = {
        {"cdr", {}, "", true},
        {"raw", {"--toraw"}, "", false},
        {"wav", {"--towav"}, wav_header44(0), false},
        {"cdr with silence", {"--ss", "1", "--es", "2"}, zeros(3 * sector), true},
        {"wav with silence", {"--towav", "--ss", "1"}, wav_file(zeros(sector)), false},
    };
    // A pipe and a file both deliver end of input at the first read, and the results must not
    // differ.
    for (const input_mode mode : {input_mode::pipe, input_mode::file}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (mode == input_mode::pipe ? ", pipe" : ", file"));
            const scratch_dir dir;
            const cli_result res = run_cli(std::vector<std::string>{"--incdr", "--outfile", "o"} + r.args,
                                           {.in = mode, .cwd = dir.path()});
            ASSERT_EQ(res.status, 0) << res.err;
            EXPECT_EQ(read_file(dir.file("o.01")), r.expected);
            const long size = static_cast<long>(r.expected.size());
            EXPECT_EQ(run_messages(res.out), opening_w("o.01") + track_stats(size, "o.01", r.cdr) + totals(size, r.cdr));
        }
    }
}

// The audio ends halfway through its eleventh sector, at 24696 bytes, and only cdr output is
// filled up to a sector boundary.
TEST(Conversion, CdrTrackIsPaddedToWholeSectors)
{
    const std::string le = sectors_le(11).substr(0, 10 * sector + 1176);
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
        std::string padding;
        bool cdr;
    };
    // End silence is a whole sector, so it leaves the padding at 1176 bytes and the total at
    // 28224, or 12 sectors. Silence and padding are both zeros, so their order cannot be seen in
    // the file. Plain --toraw expects swapped bytes because its default order is big-endian.
    const row rows[] = {
        // 25872 bytes, 11 C, 00:00.14.
        {"cdr", {}, swap_bytes(le) + zeros(1176), "cdr: padding 1176 bytes\n", true},
        {"cdr, end silence before the padding", {"--es", "1"}, swap_bytes(le) + zeros(sector + 1176),
         "cdr: padding 1176 bytes\n", true},
        {"raw is not padded", {"--toraw"}, swap_bytes(le), "", false},
        {"wav is not padded", {"--towav"}, wav_file(le), "", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(le));
        const cli_result res = run_cli(r.args + std::vector<std::string>{"in.wav", "out.cdr"}, {.cwd = dir.path()});
        ASSERT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(read_file(dir.file("out.cdr.01")), r.expected);
        const long size = static_cast<long>(r.expected.size());
        EXPECT_EQ(run_messages(res.out), opening_r("in.wav") + opening_w("out.cdr.01") + r.padding +
                                             track_stats(size, "out.cdr.01", r.cdr) + totals(size, r.cdr));
    }
}

// The text is spelled out instead of being built by track_stats and totals, so a mistake in those
// helpers cannot hide behind itself. 75 sectors of 2352 bytes are 176400 bytes and play for
// exactly one second.
TEST(Conversion, StatisticsOfOneSecondOfCdr)
{
    const scratch_dir dir;
    const cli_result r = run_cli({"--incdr", "--outfile", "o"},
                                 {.in = input_mode::file, .input = swap_bytes(sectors_le(75)), .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run_messages(r.out), opening_w("o.01") +
                                       "Wrote bytes:       176400 (75 C, 00:01.00 min) -> o.01\n"
                                       "Execution time:    " + elapsed + "\n-\n"
                                       "Wrote bytes total: 176400 (75 C, 00:01.00 min)\n"
                                       "Exec time total:   " + elapsed + "\n");
}

TEST(Conversion, QuietRunPrintsNothing)
{
    const scratch_dir dir;
    const std::string le = sectors_le(2);
    const cli_result r = run_cli({"--quiet", "--outfile", "o"}, {.in = input_mode::pipe, .input = wav_file(le), .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Compared directly and not through run_messages, so any output on either stream fails the
    // test. The file is checked as well, since a run that did nothing would be just as quiet.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("o.01")), swap_bytes(le));
}

}  // namespace
