/*
 * Runs the program with awkward inputs and outputs: an output that is also the input, overlong
 * names, full devices, closed standard streams, folders and pipes. The cases work in scratch
 * folders and check the exit status, then the error line or the bytes written. Where a stream
 * needs a special state, a shell sets it up and then execs the program, so status and output are
 * the program's own. Failures to open, read or write are expected with status 3, a name refused up
 * front with 2.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/folder_files.h"
#include "support/run_messages.h"

namespace {

constexpr long sector = 2352;

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs the program under /bin/sh with `redirections` applied to it, in `dir`.
cli_result run_redirected(const std::vector<std::string>& args, const std::string& redirections,
                          const std::string& dir)
{
    // The prefix stands before the program's path, so the shell sees the path as $0 and the
    // arguments as "$@", quoted so that each stays one word. The redirections are pasted in as
    // shell text.
    return run_cli(args, {.cwd = dir, .prefix = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + redirections}});
}

// Refused before anything is written: not even a message.
TEST(OutputIsInput, RefusedBeforeAnythingIsTruncated)
{
    const std::string input = swap_bytes(sectors_le(2));
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string redirections;  // applied by the shell; empty: none
        bool link;                 // o.01 is a hard link to in
        std::string shown;
    };
    // `1<>` opens for reading and writing without truncating. With `>` the shell itself would
    // empty the file before the program could refuse it.
    const row rows[] = {
        {"named output is the named input", {"--incdr", "o.01", "o"}, "", false, "o.01"},
        {"a hard link to the input", {"--incdr", "in", "o"}, "", true, "o.01"},
        {"named output is standard input", {"--incdr", "--outfile", "o"}, "< o.01", false, "o.01"},
        {"standard output is the input", {"--incdr"}, "< in 1<> in", false, "(stdout)"},
        {"standard output is the named input", {"--incdr", "in"}, "1<> in", false, "(stdout)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const scratch_dir dir;
        write_file(dir.file("in"), input);
        if (r.link) {
            ASSERT_EQ(link(dir.file("in").c_str(), dir.file("o.01").c_str()), 0);
        } else {
            write_file(dir.file("o.01"), input);
        }
        const cli_result res = run_redirected(r.args, r.redirections, dir.path());
        EXPECT_EQ(res.status, 3);
        // All of standard error is compared, so an extra line there would fail the row.
        EXPECT_EQ(res.err, "tracksaw: error: output file is the input file: " + r.shown + "\n");
        EXPECT_EQ(read_file(dir.file("in")), input);
        EXPECT_EQ(read_file(dir.file("o.01")), input);
        // With `1<>` standard output is the file `in`, whose contents were compared above, so the
        // captured output is left alone.
        if (r.redirections.find("1<>") == std::string::npos) {
            EXPECT_EQ(res.out, "");
        }
    }
}

TEST(OutputName, NeverTruncated)
{
    const std::string le = sectors_le(2);
    const scratch_dir dir;
    const std::string folder = std::string(200, 'd');
    ASSERT_EQ(run_shell("mkdir " + dir.file(folder)), 0);
    const std::string name = folder + "/" + std::string(150, 'n');
    // 200 + 1 + 150 makes 351 bytes, while the components are 200 and, with the track suffix, 153
    // bytes: long as a whole, but each within the limit of 255.
    ASSERT_GT(name.size(), 300u);
    // The cuts 0 and 1, with the last 0 standing for the input's end, make two tracks of one
    // sector each.
    const cli_result r = run_cli({"--toraw", "-o", "--outfile", name, "--cut", "0", "1", "0"},
                                 {.in = input_mode::pipe, .input = wav_file(le), .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file(name + ".01")), le.substr(0, sector));
    EXPECT_EQ(read_file(dir.file(name + ".02")), le.substr(sector));
    EXPECT_EQ(run_messages(r.out), opening_w(name + ".01") + track_stats(sector, name + ".01", false) +
                                       opening_w(name + ".02") + track_stats(sector, name + ".02", false) +
                                       totals(2 * sector, false));
}

// A name no file system takes is refused before anything is written; one the
// system refuses otherwise fails at its opening.
TEST(OutputName, RefusedBeforeOrAtItsOpening)
{
    const scratch_dir dir;
    // With ".01" this makes 256 bytes, one more than the limit; 252 would still fit.
    const std::string name = std::string(253, 'n');
    const cli_result r = run_cli({"--outfile", name, "--cut", "0", "1", "0"},
                                 {.in = input_mode::pipe, .input = wav_file(sectors_le(2)), .cwd = dir.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: the name of track 01 has a component of more than 255 bytes: " +
                                          name + ".01\nUse -h or -u or --usage for usage, or --help for more help\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(folder_files(dir.path()), std::vector<std::string>{});

    // Short components pass the name check, so the missing folder shows only when the file is
    // opened, after the message that announces the opening.
    const cli_result missing = run_cli({"--outfile", "none/x"},
                                       {.in = input_mode::pipe, .input = wav_file(sectors_le(1)), .cwd = dir.path()});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(own_error_lines(missing.err), "tracksaw: error: opening file none/x.01 (No such file or directory)\n");
    EXPECT_EQ(run_messages(missing.out), opening_w("none/x.01"));
}

TEST(WriteFailure, ReportedAsWritingWithTheSystemText)
{
    struct row {
        const char* name;
        std::vector<std::string> args;
        long sectors;
        output_mode out;
        bool named_full;  // the named output o.01 is a link to /dev/full
        std::string error;
    };
    // The two blanks belong to the expected text: no file name stands there, not even when the
    // output is the named o.01.
    const std::string full = "tracksaw: error: writing  (No space left on device)\n";
    const std::string closed = "tracksaw: error: writing  (Bad file descriptor)\n";
    // 2 sectors are 4704 bytes, 100 are 235200. An empty wav still fails, since its header has to
    // be written. In the rows with a named output, standard output is a working pipe, so the error
    // can come only from o.01.
    const row rows[] = {
        // Small outputs fail when the buffer is flushed at the close, large
        // ones in the sector loop: the same line either way.
        {"cdr to /dev/full", {}, 2, output_mode::full, false, full},
        {"cdr to /dev/full, more than a buffer", {}, 100, output_mode::full, false, full},
        {"wav to /dev/full: a write error, not a seek error", {"--towav"}, 2, output_mode::full, false, full},
        {"wav to /dev/full, more than a buffer", {"--towav"}, 100, output_mode::full, false, full},
        {"empty wav to /dev/full", {"--towav"}, 0, output_mode::full, false, full},
        {"named output on /dev/full", {"--outfile", "o"}, 2, output_mode::pipe, true, full},
        {"wav, named output on /dev/full", {"--towav", "--outfile", "o"}, 2, output_mode::pipe, true, full},
        {"cdr to a closed standard output", {}, 2, output_mode::closed, false, closed},
        {"wav to a closed standard output", {"--towav"}, 2, output_mode::closed, false, closed},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const scratch_dir dir;
        if (r.named_full) {
            ASSERT_EQ(symlink("/dev/full", dir.file("o.01").c_str()), 0);
        }
        const cli_result res = run_cli(
            r.args, {.in = input_mode::file,
                     .input = wav_file(sectors_le(static_cast<std::size_t>(r.sectors))),
                     .out = r.out,
                     .cwd = dir.path()});
        EXPECT_EQ(res.status, 3);
        EXPECT_EQ(own_error_lines(res.err), r.error);
    }
}

// Messages meant for a closed standard output cannot be written: the run
// ends before any audio, and none of them lands in an output file.
TEST(ClosedStandardStream, MessagesToAClosedStandardOutputEndTheRun)
{
    const std::string le = sectors_le(2);
    for (const bool wav : {false, true}) {
        SCOPED_TRACE(wav ? "wav" : "cdr");
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(le));
        // With descriptor 1 closed, a file opened later could get that number, and text meant for
        // standard output would go into it. The missing o.01 shows that the run ended before that.
        const cli_result r =
            run_cli(std::vector<std::string>{"in.wav", "o"} + (wav ? std::vector<std::string>{"--towav"}
                                                                  : std::vector<std::string>{}),
                    {.out = output_mode::closed, .cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: writing messages (Bad file descriptor)\n");
        EXPECT_FALSE(file_exists(dir.file("o.01")));
        // The same closed stream without messages: nothing has to go to standard output, so the
        // run succeeds.
        const cli_result quiet =
            run_cli({"--quiet", "in.wav", "o"}, {.out = output_mode::closed, .cwd = dir.path()});
        EXPECT_EQ(quiet.status, 0) << quiet.err;
        EXPECT_EQ(read_file(dir.file("o.01")), swap_bytes(le));
    }
}

TEST(ClosedStandardStream, ReadingAClosedStandardInputFails)
{
    // Raw input fails at its samples, wav input already at the header, which is read first.
    const std::pair<std::vector<std::string>, std::string> rows[] = {
        {{"--incdr"}, "tracksaw: error: reading  (Bad file descriptor)\n"},
        {{}, "tracksaw: error: reading wav header (Bad file descriptor)\n"},
    };
    for (const auto& [args, error] : rows) {
        SCOPED_TRACE(error);
        const scratch_dir dir;
        const cli_result r = run_cli(args + std::vector<std::string>{"--outfile", "o"},
                                     {.in = input_mode::closed, .cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), error);
        EXPECT_EQ(report_value(r.out, "Input data size:    "), unsized_input);
    }
}

TEST(Input, NamedInputThatCannotBeRead)
{
    const scratch_dir dir;
    ASSERT_EQ(run_shell("mkdir " + dir.file("folder")), 0);
    struct row {
        std::vector<std::string> args;
        std::string first_line;  // printed by the size probe, before the report
        std::string opened;
        std::string error;
    };
    // The missing name gives two messages, one from the size probe on standard output and one from
    // the opening on standard error. A folder can be opened for reading, so its failure comes with
    // the first read.
    const row rows[] = {
        {{"--incdr", "missing", "o"}, "Failed to open file missing (No such file or directory)\n", "missing",
         "tracksaw: error: opening file missing (No such file or directory)\n"},
        {{"--incdr", "folder", "o"}, "", "folder", "tracksaw: error: reading  (Is a directory)\n"},
        {{"folder", "o"}, "", "folder", "tracksaw: error: reading wav header (Is a directory)\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.error);
        const cli_result res = run_cli(r.args, {.cwd = dir.path()});
        EXPECT_EQ(res.status, 3);
        EXPECT_EQ(own_error_lines(res.err), r.error);
        EXPECT_EQ(res.out.substr(0, r.first_line.size()), r.first_line);
        EXPECT_EQ(report_value(res.out, "Input data size:    "), unsized_input);
        EXPECT_EQ(run_messages(res.out), opening_r(r.opened));
        EXPECT_FALSE(file_exists(dir.file("o.01")));
    }
}

TEST(Input, NamedPipeIsReadOnceAndWhole)
{
    // 40 sectors are 94080 bytes, more than the 65536 a Linux pipe holds by default, so the writer
    // has to wait for the reader.
    const std::string le = sectors_le(40);
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav_file(le));
    ASSERT_EQ(run_shell("mkfifo " + dir.file("fifo")), 0);
    // The writer runs in the background because opening a fifo blocks until the other end is
    // opened too. It writes once: bytes taken by a size probe could not be read again, so the
    // input has to be reported as unsized.
    const cli_result r = run_cli({"fifo", "o"}, {.cwd = dir.path(),
                                                 .prefix = {"/bin/sh", "-c", "cat in.wav > fifo & exec \"$0\" \"$@\""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report_value(r.out, "Input data size:    "), unsized_input);
    EXPECT_EQ(read_file(dir.file("o.01")), swap_bytes(le));
}

TEST(Input, RedirectedCdrIsMeasuredFromItsCurrentPosition)
{
    const std::string input = swap_bytes(sectors_le(3));
    const scratch_dir dir;
    // The leading sector of x bytes tells whether reading began at the file's start or at the
    // position the stream had reached.
    write_file(dir.file("in"), std::string(2352, 'x') + input);
    const cli_result r = run_redirected({"--incdr", "--outfile", "o"},
                                        "< in", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(4 * sector));
    // dd and the program share one open file through the redirection on the braces, so the 2352
    // bytes dd reads move the position the program starts from: 4 sectors become 3.
    const cli_result skipped = run_cli(
        {"--incdr", "--outfile", "o"},
        {.cwd = dir.path(),
         .prefix = {"/bin/sh", "-c", "{ dd bs=2352 count=1 of=/dev/null 2>/dev/null; exec \"$0\" \"$@\"; } < in"}});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(report_value(skipped.out, "Input data size:    "), sized_input(3 * sector));
    EXPECT_EQ(read_file(dir.file("o.01")), input);
}

}  // namespace
