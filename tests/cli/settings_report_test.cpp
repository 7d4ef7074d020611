/*
 * Runs the command line tool through run_cli and compares the settings report it prints with the
 * exact text built by expected_report. The report shares a stream with other messages, so the
 * tests compare a prefix of that stream or pick a single line out of the report block. The report
 * is read from standard output when the audio goes to files, and from standard error when the
 * audio itself takes standard output.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_expect.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

// Ten seconds of wav with its true data size, converted to out.01.
TEST(CliSettingsReport, WorkedExample)
{
    const scratch_dir dir;
    // 1764000 bytes are 750 sectors of 2352 bytes, and 750 sectors at 75 per second make the 10 s
    // expected in the report.
    const std::string data = pattern_le(1764000 / 4);
    write_file(dir.file("in.wav"), wav_file(data));
    const cli_result r = run_cli({"in.wav", "out"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string expected = expected_report({.input_size = "1764000 b = 750 C = 10 s = 00:10.00 min",
                                                  .infile = "in.wav",
                                                  .outfile = "out.%02d"});
    // The report is the first thing on the message stream.
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    EXPECT_TRUE(same_bytes(read_file(dir.file("out.01")), swap_bytes(data)));
}

TEST(CliSettingsReport, EveryFieldFilled)
{
    // Amounts are rounded to the nearest sector: 1.5s is 112.5 sectors and reports 113, 3000b is
    // about 1.28 and reports 1. The 4 bytes beyond 1000 sectors are dropped in the size line, yet
    // the end cut -0 counts them as a sector of their own, so the last cut is 1001.
    const cli_result r = run_cli({"--inraw", "-i", "--towav", "--iscale", "-7", "--swapchannels",
                                  "--monostereo", "--ss", "2s", "--es", "1.5s", "--fadein", "345",
                                  "--fadeout", "3000b", "--cut", "--", "10", "-0"},
                                 {.in = input_mode::file,
                                  .input = std::string(1000 * 2352 + 4, '\x44'),
                                  .out = output_mode::file});
    EXPECT_EQ(r.status, 0) << r.err;
    // Warnings come first; the report follows on standard error since the audio goes to stdout.
    const std::string expected =
        std::string("Scale factor is negative. Will proceed and assume you know what you are doing.\n") +
        expected_report({.in_order = "little",
                         .out_order = "little",
                         .formats = "raw -> wav",
                         .scale = "-7%, * 1.000000",
                         .swap = "yes",
                         .mono = "yes",
                         .add_silence = "150 C = 00:02.00 min, 113 C = 00:01.50 min",
                         .fades = "345 C = 00:04.60 min, 1 C = 00:00.01 min",
                         .input_size = "2352004 b = 1000 C = 13 s = 00:13.33 min",
                         .cuts = "2",
                         .first = "00:00.13 min = 10 C",
                         .last = "00:13.34 min = 1001 C"});
    EXPECT_EQ(r.err.substr(0, expected.size()), expected);
}

TEST(CliSettingsReport, SilenceInfoLine)
{
    const cli_result r = run_cli({"--silenceinfo"}, {.in = input_mode::pipe, .input = wav_file(sectors_le(2))});
    EXPECT_EQ(r.status, 0) << r.err;
    // Neither value is passed, so both are defaults; 30 sectors at 75 per second give 0.40 s.
    EXPECT_EQ(report_line(report_block(r.err), "Find silences:      "),
              "Find silences:      yes   (threshold 10, delay 30 C = 0.40 s)  [INFO]");
}

}  // namespace
