/*
 * Checks how a run ends when it fails or only answers a request: the error line, the exit status
 * and the stream that gets the messages. The first test calls error_exit directly and catches what
 * it throws. Others enter the program through call_main inside the test process, where the
 * settings, environment or descriptors of one call could leak into the next. The rest go through
 * run_cli and compare status, standard output and standard error. Status 1 stands for a request, 2
 * for a wrong command line and 3 for a failed file or read.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/cli_expect.h"
#include "cli/driver.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

TEST(CliErrorExit, LineShapesByKind)
{
    struct row {
        int kind;
        const char* text;
        const char* detail;
        int err;
        std::string expected;
    };
    // Kind 3 adds the system's text for errno in parentheses when errno is not 0; kinds 2, 4 and 5
    // leave it out even where a row sets errno. A null detail adds nothing, so "reading " keeps
    // its own blank and gets another before the parenthesis. Without any text kind 3 gives a bare
    // line end and kind 1 gives nothing.
    const row rows[] = {
        {1, nullptr, nullptr, 0, ""},
        {1, nullptr, nullptr, ENOENT, ""},
        {2, "with number (syntax): ", "x", ENOENT, kind2_lines("with number (syntax): x")},
        {2, "silence delay must be >= 1", nullptr, 0, kind2_lines("silence delay must be >= 1")},
        {3, "opening file ", "f", ENOENT, "tracksaw: error: opening file f (No such file or directory)\n"},
        {3, "reading ", nullptr, EIO, "tracksaw: error: reading  (Input/output error)\n"},
        {3, "EOF while reading wav header", nullptr, 0, "tracksaw: error: EOF while reading wav header\n"},
        {3, nullptr, nullptr, 0, "\n"},
        {4, "Could not allocate memory", nullptr, ENOMEM, "tracksaw: error: Could not allocate memory\n"},
        {5, "switch", nullptr, EINVAL, "tracksaw: error: switch\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.expected);
        // These start values match no row, so an error_exit that returned instead of throwing
        // would fail both checks.
        int kind = 0;
        std::string lines = "(none)";
        try {
            // Set as the last step before the call, because the work done for SCOPED_TRACE and the
            // string above may change errno.
            errno = r.err;
            error_exit(r.kind, r.text, r.detail);
        } catch (const fatal_exit& e) {
            kind = e.kind;
            lines = e.lines;
        }
        EXPECT_EQ(lines, r.expected);
        EXPECT_EQ(kind, r.kind);
    }
}

// Takes the words by value because argv needs writable characters that last for the whole call;
// the pointers lead into this copy. The closing null pointer is not part of the count:
// {"tracksaw", "-I"} gives a count of 2 and three pointers.
int call_main(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return tracksaw_main(static_cast<int>(words.size()), argv.data());
}

// Each call starts from the defaults, and the environment does not change
// how the words are scanned.
TEST(CliErrorExit, EntryPointStartsAfreshEachCall)
{
    testing::internal::CaptureStderr();
    const int scale = call_main({"tracksaw", "--incdr", "--iscale", "40000"});
    // With the cdr input of the call before, -I would be accepted.
    const int order = call_main({"tracksaw", "-I"});
    setenv("POSIXLY_CORRECT", "1", 1);
    // Without permutation -I would be a third file name.
    const int posix = call_main({"tracksaw", "a", "b", "-I"});
    // Read after the call to see that the variable is still set as before. The value is copied
    // into a string because unsetenv may make the pointer from getenv invalid.
    const char* still = std::getenv("POSIXLY_CORRECT");
    const std::string kept = still != nullptr ? still : "(unset)";
    unsetenv("POSIXLY_CORRECT");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(posix, 2);
    EXPECT_EQ(kept, "1");
    EXPECT_EQ(err, kind2_lines("scale factor out of range") + kind2_lines("can't read wav in big endian") +
                       kind2_lines("can't read wav in big endian"));
}

// Counts the entries of /proc/self/fd, which Linux provides. The iterator's own descriptor is
// counted too, so a result is only useful next to another result of this function.
std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Under --quiet the messages went to the null device until the request
// moved them to standard output; nothing stays open after the run.
TEST(CliErrorExit, QuietRequestsLeaveNoStreamOpen)
{
    // Counted before the capture starts and again after it has ended, because the capture holds
    // descriptors of its own while it runs.
    const std::size_t before = open_descriptors();
    testing::internal::CaptureStdout();
    const int version = call_main({"tracksaw", "--quiet", "--version"});
    const int usage = call_main({"tracksaw", "--quiet", "--usage"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(version, 1);
    EXPECT_EQ(usage, 1);
    EXPECT_FALSE(report_block(out).empty());
    EXPECT_EQ(open_descriptors(), before);
}

// One byte less than the 44-byte header, so reading the header meets the end of the input.
std::string short_wav()
{
    return wav_header44(0).substr(0, 43);
}

TEST(CliErrorExit, StreamErrorWithoutSystemText)
{
    const scratch_dir dir;
    write_file(dir.file("short.wav"), short_wav());
    const cli_result named = run_cli({"short.wav", "out"}, {.cwd = dir.path()});
    EXPECT_EQ(named.status, 3);
    EXPECT_EQ(named.err, "tracksaw: error: EOF while reading wav header\n");
    EXPECT_EQ(report_line(report_block(named.out), "Input data size:    "),
              "Input data size:    0 b = 0 C = 0 s = 00:00.00 min");

    // A pipe cannot be sized; that failure must not show in a later error line.
    const cli_result piped = run_cli({"-", "out"}, {.in = input_mode::pipe, .input = short_wav(), .cwd = dir.path()});
    EXPECT_EQ(piped.status, 3);
    EXPECT_EQ(piped.err, "tracksaw: error: EOF while reading wav header\n");
    EXPECT_EQ(report_line(report_block(piped.out), "Input data size:    "),
              "Input data size:    not sizeable/seekable (reading pipe?)");

    // The input is a good wav of one sector, so that the run gets as far as opening the track
    // file. Here the system text is expected, and the name already carries the track number.
    const cli_result nodir = run_cli({"-w", "nodir/x"}, {.in = input_mode::pipe,
                                                         .input = wav_file(sectors_le(1)),
                                                         .cwd = dir.path()});
    EXPECT_EQ(nodir.status, 3);
    EXPECT_EQ(nodir.err, "tracksaw: error: opening file nodir/x.01 (No such file or directory)\n");
}

TEST(CliErrorExit, MissingInputFile)
{
    const std::string failed = "Failed to open file nofile (No such file or directory)\n";
    const std::string opening = "Opening file(r):   nofile\n-\n";
    const std::string error = "tracksaw: error: opening file nofile (No such file or directory)\n";
    report_fields fields;
    fields.infile = "nofile";

    // The messages go to standard output when an output file is named...
    const scratch_dir dir;
    fields.outfile = "out.%02d";
    const cli_result named = run_cli({"nofile", "out"}, {.cwd = dir.path()});
    EXPECT_EQ(named.status, 3);
    // The missing file is reported twice: by a plain message ahead of the settings report, and by
    // the error that ends the run. Joining the parts in this order makes the comparison cover
    // their sequence too.
    EXPECT_EQ(named.out, failed + expected_report(fields) + opening);
    EXPECT_EQ(named.err, error);
    EXPECT_FALSE(file_exists(dir.file("out.01")));

    // ...and all in order on standard error when the audio goes to stdout.
    fields.outfile = "(stdout)";
    const cli_result to_stdout = run_cli({"nofile"}, {.cwd = dir.path()});
    EXPECT_EQ(to_stdout.status, 3);
    EXPECT_EQ(to_stdout.out, "");
    EXPECT_EQ(to_stdout.err, failed + expected_report(fields) + opening + error);
}

TEST(CliErrorExit, QuietSilencesMessagesButNotErrors)
{
    const std::string data = sectors_le(2);
    struct row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
        bool writes_file;
    };
    const row rows[] = {
        {"conversion", {"--quiet", "in.wav", "out"}, 0, "", true},
        {"warnings", {"--quiet", "--iscale", "-100", "--fscale", "2", "in.wav", "out"}, 0, "", true},
        {"missing input", {"--quiet", "nofile", "out"}, 3,
         "tracksaw: error: opening file nofile (No such file or directory)\n", false},
        {"settings error", {"--quiet", "--cut", "1"}, 2, kind2_lines("must have >= 2 cut numbers"), false},
        {"option error", {"--quiet", "-I", "in.wav", "out"}, 2, kind2_lines("can't read wav in big endian"), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new directory for each row, so that an out.01 from an earlier row cannot be mistaken
        // for this row's output.
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(data));
        const cli_result got = run_cli(r.args, {.cwd = dir.path()});
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, r.err);
        EXPECT_EQ(file_exists(dir.file("out.01")), r.writes_file);
    }

    // Audio on standard output stays alone there.
    const cli_result piped = run_cli({"--quiet"}, {.in = input_mode::pipe, .input = wav_file(data)});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(same_bytes(piped.out, swap_bytes(data)));
}

}  // namespace
