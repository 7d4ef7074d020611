/*
 * Checks how the command line tool judges its option values: which it accepts, which it refuses,
 * and in what order its messages appear. The main test walks a table of argument lists, runs each
 * on a small input, and compares either the whole error output or chosen lines of the settings
 * report. The later tests cover output to files, the input size line, and the requests for help,
 * usage and version, whose output is compared with that of plain reference runs. Exit status 0
 * goes with a finished run, 1 with a served request, 2 with refused arguments, and 3 with an input
 * too short to hold a wav header.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_expect.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

using args_t = std::vector<std::string>;

// These strings must be defined ahead of check_rows, whose rows copy them during initialisation,
// which runs in order of definition within a source file. A scale of -0 does not bring this
// warning, since minus zero is not less than zero.
const std::string negative_warning =
    "Scale factor is negative. Will proceed and assume you know what you are doing.\n";
// Depends on the values and not on the options being present: 100 with 1 passes silently, while 50
// with 2 warns and the report then shows 1.000000 for the float scale.
const std::string both_warning = "Both integer and float scale given - float scale ignored.\n";

struct input_kind {
    input_mode mode;
    std::string bytes;
};

const input_kind wav_file_in{input_mode::file, wav_file(sectors_le(1))};
// Same bytes as wav_file_in but through a pipe, so a row that differs between the two differs only
// because the input length can't be determined.
const input_kind wav_pipe_in{input_mode::pipe, wav_file(sectors_le(1))};
// 10 sectors and 100 bytes, read as cdr.
const input_kind cdr_small_in{input_mode::file, std::string(10 * 2352 + 100, '\x11')};

// One command line with its expected outcome. A row fills either error or lines, and warnings may
// go with both.
struct check_row {
    args_t args;
    // A reference, so it must name one of the objects above. A temporary written in a row would be
    // gone once the table is built, and the test would read a dangling reference.
    const input_kind& input;
    std::string warnings;          // what the message stream shows before the report or error
    std::string error;             // empty: accepted
    // Each entry is both the key for finding the line and the text expected there. If error and
    // lines are both empty, only the status and the start of the message stream are checked.
    std::vector<std::string> lines;  // report lines when accepted
};

// The 23620 bytes of cdr_small_in count as 11 sectors for cut numbers, as the partial last one is
// included. Negative numbers count back from that end: -1 becomes 10, -11 becomes 0, and -12 lies
// before the start. A last cut of 0 means the end itself. Order is tested on the results, which is
// why 500 followed by 0 fails as 11 not >= 500. A pipe has no known end, so negative cuts are
// refused, and a fade-out of 751 sectors passes only when a last cut such as 10 fixes the end.
const std::vector<check_row> check_rows = {
    // Scale ranges; an integer scale beyond 32 bits does not wrap into range.
    {{"--iscale", "32767"}, wav_file_in, "", "", {"Scale:              32767%, * 1.000000"}},
    {{"--iscale", "-32768"}, wav_file_in, negative_warning, "", {"Scale:              -32768%, * 1.000000"}},
    {{"--iscale", "32768"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--iscale", "-32769"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--iscale", "4294967396"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--iscale", "-4294967196"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--iscale", "99999999999999999999"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--fscale", "32767.9"}, wav_file_in, "", "", {"Scale:              100%, * 32767.900391"}},
    {{"--fscale", "-32768.9"}, wav_file_in, negative_warning, "", {"Scale:              100%, * -32768.898438"}},
    {{"--fscale", "32768"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--fscale", "-32769"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--fscale", "nan"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--fscale", "inf"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--fscale", "-1e10"}, wav_file_in, "", "scale factor out of range", {}},
    // The warnings: each once, in their order; the float scale then counts as 1.
    {{"--iscale", "-50"}, wav_file_in, negative_warning, "", {"Scale:              -50%, * 1.000000"}},
    {{"--fscale", "-2"}, wav_file_in, negative_warning, "", {"Scale:              100%, * -2.000000"}},
    {{"--fscale", "-0"}, wav_file_in, "", "", {"Scale:              100%, * -0.000000"}},
    {{"--iscale", "-50", "--fscale", "-2"}, wav_file_in, negative_warning + both_warning, "",
     {"Scale:              -50%, * 1.000000"}},
    {{"--iscale", "50", "--fscale", "2"}, wav_file_in, both_warning, "", {"Scale:              50%, * 1.000000"}},
    {{"--fscale", "2"}, wav_file_in, "", "", {"Scale:              100%, * 2.000000"}},
    {{"--iscale", "100", "--fscale", "1"}, wav_file_in, "", "", {"Scale:              100%, * 1.000000"}},
    // Order: scales, then cuts, then silence, then fades.
    {{"--iscale", "-50", "--fscale", "40000"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--iscale", "40000", "--cut", "1"}, wav_file_in, "", "scale factor out of range", {}},
    {{"--iscale", "-50", "--cut", "1"}, wav_file_in, negative_warning, "must have >= 2 cut numbers", {}},
    {{"--cut", "500", "400", "--silencedelay", "0"}, wav_file_in, "",
     "cut number (N+1) not >= (N)  (400 not >= 500)", {}},
    {{"--silencethresh", "70000", "--silencedelay", "0"}, wav_file_in, "",
     "silence threshold and delay must be positive 16 bit", {}},
    {{"--iscale", "50", "--fscale", "2", "--silencedelay", "0"}, wav_file_in, both_warning,
     "silence delay must be >= 1", {}},
    {{"--fadeout", "5", "--silencedelay", "0"}, wav_pipe_in, "", "silence delay must be >= 1", {}},
    // Cut counts and order, on resolved sector numbers.
    {{"--cut", "1", "2", "3"}, wav_file_in, "", "can not cut more than 1 part to stdout", {}},
    {{"--cut", "1"}, wav_file_in, "", "must have >= 2 cut numbers", {}},
    {{"--cut", "500", "400"}, wav_file_in, "", "cut number (N+1) not >= (N)  (400 not >= 500)", {}},
    {{"--cut", "5", "x"}, wav_file_in, "", "number/unit syntax: x", {}},
    {{"--cut", "5", "1.5b"}, wav_file_in, "", "number/unit syntax (fractions not with b, c): 1.5b", {}},
    {{"--cut", "--", "-1", "0"}, wav_pipe_in, "", "cut numbers must not be negative when input can't be sized", {}},
    {{"--incdr", "--cut", "--", "-12", "0"}, cdr_small_in, "",
     "cut -12 C before start of input with length 23620 b = 11 C", {}},
    {{"--incdr", "--cut", "--", "-1", "5"}, cdr_small_in, "", "cut number (N+1) not >= (N)  (5 not >= 10)", {}},
    {{"--incdr", "--cut", "500", "0"}, cdr_small_in, "", "cut number (N+1) not >= (N)  (11 not >= 500)", {}},
    {{"--cut", "500", "500"}, wav_file_in, "", "",
     {"Number of cuts:     2", "Skipping before:    00:06.66 min = 500 C  (excl) (first cut)",
      "Skipping after:     00:06.66 min = 500 C  (incl) (last cut)"}},
    {{"--cut", "0", "1"}, wav_pipe_in, "", "", {"Skipping before:    00:00.00 min = 0 C  (excl) (first cut)"}},
    {{"--cut", "0", "0"}, wav_pipe_in, "", "",
     {"Skipping before:    00:00.00 min = 0 C  (excl) (first cut)",
      "Skipping after:     405:47.88 min = 1826091 C  (incl) (last cut)"}},
    {{"--incdr", "--cut", "--", "-11", "-0"}, cdr_small_in, "", "",
     {"Skipping before:    00:00.00 min = 0 C  (excl) (first cut)",
      "Skipping after:     00:00.14 min = 11 C  (incl) (last cut)"}},
    // Silence threshold and delay, whether or not a silence mode is on.
    {{"--silencedelay", "0"}, wav_file_in, "", "silence delay must be >= 1", {}},
    {{"--silencedelay", "100b"}, wav_file_in, "", "silence delay must be >= 1", {}},
    {{"--silencedelay", "-1"}, wav_file_in, "", "silence threshold and delay must be positive 16 bit", {}},
    {{"--silencedelay", "65536"}, wav_file_in, "", "silence threshold and delay must be positive 16 bit", {}},
    {{"--silencethresh", "70000"}, wav_file_in, "", "silence threshold and delay must be positive 16 bit", {}},
    {{"--silencethresh", "-1C"}, wav_file_in, "", "silence threshold and delay must be positive 16 bit", {}},
    {{"--silencethresh", "0"}, wav_file_in, "", "", {}},
    {{"--silencecuts", "--silencethresh", "65535", "--silencedelay", "65535"}, wav_file_in, "", "",
     {"Find silences:      yes   (threshold 65535, delay 65535 C = 873.80 s)  "}},
    // A fade-out to the end of an unsized input is held back in memory, up to 10 s.
    {{"--fadeout", "5"}, wav_pipe_in, "", "", {"Fade-in / -out:     0 C = 00:00.00 min, 5 C = 00:00.06 min"}},
    {{"--fadeout", "10s"}, wav_pipe_in, "", "", {"Fade-in / -out:     0 C = 00:00.00 min, 750 C = 00:10.00 min"}},
    {{"--fadeout", "751"}, wav_pipe_in, "", "can't fade out over more than 10 s when input size can't be determined",
     {}},
    {{"--fadeout", "751", "--cut", "0", "0"}, wav_pipe_in, "",
     "can't fade out over more than 10 s when input size can't be determined", {}},
    {{"--fadeout", "751", "--cut", "0", "10"}, wav_pipe_in, "", "",
     {"Fade-in / -out:     0 C = 00:00.00 min, 751 C = 00:10.01 min"}},
    {{"--fadeout", "751"}, wav_file_in, "", "", {"Fade-in / -out:     0 C = 00:00.00 min, 751 C = 00:10.01 min"}},
    {{"--fadeout", "5", "--cut", "0", "0"}, wav_pipe_in, "", "",
     {"Fade-in / -out:     0 C = 00:00.00 min, 5 C = 00:00.06 min"}},
    {{"--fadein", "5"}, wav_pipe_in, "", "", {"Fade-in / -out:     5 C = 00:00.06 min, 0 C = 00:00.00 min"}},
    {{"--fadeout", "5"}, wav_file_in, "", "", {"Fade-in / -out:     0 C = 00:00.00 min, 5 C = 00:00.06 min"}},
};

TEST(CliValidate, OrderMessagesAndWarnings)
{
    for (const check_row& row : check_rows) {
        SCOPED_TRACE(joined(row.args));
        const cli_result r = run_cli(row.args, {.in = row.input.mode, .input = row.input.bytes});
        // The error stream is compared as a whole, so a refused row may print its warnings and the
        // error but no report, and no audio may have reached standard output.
        if (!row.error.empty()) {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, row.warnings + kind2_lines(row.error));
            EXPECT_EQ(r.out, "");
            continue;
        }
        // The 8 in the next check is the length of "Host is:", the start of the report. That check
        // is an ASSERT, so a mismatch there ends the whole test, while a failed EXPECT lets the
        // remaining rows run.
        EXPECT_EQ(r.status, 0) << r.err;
        // Audio on standard output: warnings and report on standard error.
        ASSERT_EQ(r.err.substr(0, row.warnings.size() + 8), row.warnings + "Host is:");
        const std::string block = report_block(r.err);
        for (const std::string& line : row.lines)
            EXPECT_EQ(report_line(block, line), line);
    }
}

TEST(CliValidate, ThreeCutsNeedAnOutputName)
{
    // Three cut numbers bound two parts, 1 to 2 and 2 to 3, hence o.01 and o.02. Without the
    // output name the same cuts are refused in check_rows, because standard output takes only one
    // part. With the audio in files, the report is read from standard output.
    const scratch_dir dir;
    const cli_result r = run_cli({"-w", "o", "--cut", "1", "2", "3"}, {.in = input_mode::file,
                                                                          .input = wav_file(sectors_le(4)),
                                                                          .cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report_line(report_block(r.out), "Number of cuts:     "), "Number of cuts:     3");
    EXPECT_TRUE(file_exists(dir.file("o.01")));
    EXPECT_TRUE(file_exists(dir.file("o.02")));
}

TEST(CliValidate, InputDataSize)
{
    struct row {
        const char* name;
        args_t args;
        // Held by value, unlike in check_row, because the rows build their inputs in place.
        input_kind input;
        int status;
        std::string line;
    };
    // Sector and second counts in the size line are rounded down: 355152 bytes are 151 sectors,
    // which is 2 whole seconds, and 151 / 75 = 2.013 is printed as 02.01. In the same way 1000
    // bytes give 0 sectors, yet that run still succeeds.
    const row rows[] = {
        {"wav shorter than its header", {}, {input_mode::file, std::string(30, '\0')}, 3,
         "Input data size:    0 b = 0 C = 0 s = 00:00.00 min"},
        {"cdr below a sector", {"--incdr"}, {input_mode::file, std::string(1000, '\x22')}, 0,
         "Input data size:    1000 b = 0 C = 0 s = 00:00.00 min"},
        {"raw of two seconds and a sector",
         {"--inraw"},
         {input_mode::file, std::string(2 * 176400 + 2352, '\x33')},
         0,
         "Input data size:    355152 b = 151 C = 2 s = 00:02.01 min"},
        {"wav with its true data size", {}, {input_mode::file, wav_file(sectors_le(3))}, 0,
         "Input data size:    7056 b = 3 C = 0 s = 00:00.04 min"},
        {"pipe", {}, {input_mode::pipe, wav_file(sectors_le(3))}, 0,
         "Input data size:    not sizeable/seekable (reading pipe?)"},
        {"character device", {}, {input_mode::null_device, ""}, 3,
         "Input data size:    not sizeable/seekable (reading pipe?)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const cli_result got = run_cli(r.args, {.in = r.input.mode, .input = r.input.bytes});
        EXPECT_EQ(got.status, r.status) << got.err;
        // Checked for the rows with status 3 too: the report is printed even when the run then
        // fails on its input.
        EXPECT_EQ(report_line(report_block(got.err), r.line), r.line);
    }
}

// Of several requests only the first of help, usage, version is served,
// and only once the scales and cut numbers are valid.
TEST(CliValidate, RequestPrecedence)
{
    // These three runs provide the reference texts for the rows below, so they must differ from
    // one another, or a row could pass with the wrong request served.
    const cli_result help = run_cli({"--help"});
    const cli_result usage = run_cli({"--usage"});
    const cli_result version = run_cli({"--version"});
    for (const cli_result* r : {&help, &usage, &version}) {
        EXPECT_EQ(r->status, 1);
        EXPECT_EQ(r->err, "");
        EXPECT_FALSE(r->out.empty());
    }
    EXPECT_NE(help.out, usage.out);
    EXPECT_NE(usage.out, version.out);
    // The usage ends with the report; the version is the banner alone.
    const std::string report = expected_report({});
    // Without this bound a short output would make the unsigned subtraction below wrap round, and
    // substr would throw instead of the test reporting a failure.
    ASSERT_GE(usage.out.size(), report.size());
    EXPECT_EQ(usage.out.substr(usage.out.size() - report.size()), report);
    EXPECT_EQ(version.out.find("Host is:"), std::string::npos);

    struct row {
        args_t args;
        // Refers to one of the three reference results above, which outlive the table.
        const cli_result& same_as;
        input_mode in;
    };
    // Position on the command line does not matter: --version ahead of --help still yields the
    // help. The rows with a silence delay of 0 or a threshold of 70000 use values that check_rows
    // expects to be refused with status 2, so they show that a request is served before the
    // silence test. The --quiet rows show that it does not suppress the requested text.
    const row rows[] = {
        {{"--help", "--usage", "--version"}, help, input_mode::null_device},
        {{"--version", "--usage", "--help"}, help, input_mode::null_device},
        {{"--usage", "--version"}, usage, input_mode::null_device},
        {{"-V", "-h"}, usage, input_mode::null_device},
        {{"--quiet", "--help"}, help, input_mode::null_device},
        {{"--quiet", "--usage"}, usage, input_mode::null_device},
        {{"--quiet", "--version"}, version, input_mode::null_device},
        {{"--help", "--silencedelay", "0"}, help, input_mode::null_device},
        {{"--version", "--silencethresh", "70000"}, version, input_mode::null_device},
        {{"--version", "--fadeout", "5"}, version, input_mode::pipe},
        {{"--help", "-w", "o"}, help, input_mode::null_device},
        {{"--quiet", "--help", "--iscale", "-5"}, help, input_mode::null_device},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(joined(r.args));
        // A new directory for each row, since one of them names an output.
        const scratch_dir dir;
        const cli_result got = run_cli(r.args, {.in = r.in, .cwd = dir.path()});
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.out, r.same_as.out);
    }

    // A lone cut number wins over --help: the cut test runs first, so the error appears and the
    // help text does not.
    const cli_result refused = run_cli({"--help", "--cut", "1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, kind2_lines("must have >= 2 cut numbers"));
    EXPECT_EQ(refused.out, "");
}

TEST(CliValidate, UsageReportComesBeforeTheBothScalesTest)
{
    // In check_rows the same two scales on a normal run give the warning and a float scale of
    // 1.000000. Here the report still shows 2.000000, so it was printed before the float scale was
    // dropped.
    const cli_result r = run_cli({"--usage", "--iscale", "50", "--fscale", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(report_line(report_block(r.out), "Scale:              "), "Scale:              50%, * 2.000000");
    EXPECT_EQ(r.out.find("Both integer"), std::string::npos);
}

}  // namespace
