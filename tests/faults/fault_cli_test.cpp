// Failing inputs and outputs at the command line: each fault ends with its
// status and its own error line, and no output claims a success it did not have.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/program_path.h"
#include "support/same_bytes.h"

namespace {

// Bytes in one CD audio sector: 588 stereo frames of 4 bytes.
constexpr std::size_t sector = 2352;

/// Runs the program from a shell that first applies `redirections` (and
/// anything else a shell can set up) to it.
std::vector<std::string> shell_prefix(const std::string& setup)
{
    // After sh -c, the first argument behind the script becomes $0 and the others $@, so the
    // program's path must follow this prefix directly. exec replaces the shell, which makes the
    // status and the open descriptors the program's own. A redirection such as "<d" stands in
    // front of exec as it is, but a command such as ulimit must bring its own semicolon.
    return {"/bin/sh", "-c", setup + " exec \"$0\" \"$@\""};
}

bool ends_with(const std::string& s, const std::string& tail)
{
    // The sizes are compared first because the subtraction would wrap around for a tail longer
    // than the text.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool starts_with(const std::string& s, const std::string& head)
{
    // With start position 0, rfind can match only at the beginning and does not search the rest.
    return s.rfind(head, 0) == 0;
}

// The two forms of the size line in the settings report: for input whose size cannot be found by
// seeking, and for sizeable input that holds no audio.
const std::string not_sized = "Input data size:    not sizeable/seekable (reading pipe?)\n";
const std::string sized_empty = "Input data size:    0 b = 0 C = 0 s = 00:00.00 min\n";

TEST(FaultFullDevice, WritesFailWithTheSystemText)
{
    const scratch_dir dir;
    write_file(dir.file("small.raw"), sectors_le(10));  // within one stream buffer
    write_file(dir.file("big.raw"), sectors_le(100));   // beyond it
    struct row {
        const char* name;
        std::vector<std::string> args;
        // The first three rows name their input file and get the null device as standard input;
        // the last one names none and reads big.raw through a pipe.
        input_mode in;
    };
    const std::vector<row> rows = {
        {"raw, the closing flush fails", {"--inraw", "--toraw", "small.raw"}, input_mode::null_device},
        {"cdr, a write inside the loop fails", {"--inraw", "big.raw"}, input_mode::null_device},
        {"wav, seekable but full", {"--inraw", "--towav", "small.raw"}, input_mode::null_device},
        {"cut from a pipe", {"--inraw", "--cut", "2", "50"}, input_mode::pipe},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const cli_result r = run_cli(row.args, {.in = row.in,
                                                .input = read_file(dir.file("big.raw")),
                                                .out = output_mode::full,
                                                .cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        // The gap of two spaces after "writing" is part of the expected line.
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: writing  (No space left on device)\n");
        // Here the audio goes to standard output, so the messages are looked for in the error
        // stream: they must not report a finished track after a failed write.
        EXPECT_EQ(r.err.find("Wrote bytes"), std::string::npos) << r.err;
    }
}

// Messages go to standard output when the audio goes to a file: a full
// device there ends the run once the settings report is flushed, before any
// output is opened; silenced, the run succeeds.
TEST(FaultFullDevice, MessagesThatCannotBeWrittenEndTheRun)
{
    const scratch_dir dir;
    const std::string data = sectors_le(3);
    write_file(dir.file("in.raw"), data);
    const cli_result r = run_cli({"--inraw", "--toraw", "in.raw", "out"}, {.out = output_mode::full, .cwd = dir.path()});
    EXPECT_EQ(r.status, 3);
    // The whole error stream is compared, not just the program's own error lines, so nothing else
    // may appear there.
    EXPECT_EQ(r.err, "tracksaw: error: writing messages (No space left on device)\n");
    EXPECT_FALSE(file_exists(dir.file("out.01")));
    // The same full device does no harm once nothing is written to it: the audio goes to out.01
    // and must arrive complete.
    const cli_result quiet =
        run_cli({"--quiet", "--inraw", "--toraw", "in.raw", "out"}, {.out = output_mode::full, .cwd = dir.path()});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(same_bytes(read_file(dir.file("out.01")), data));
}

// A text asked for that cannot be written is a write error, not status 1.
TEST(FaultFullDevice, HelpUsageAndVersionThatCannotBeWritten)
{
    for (const char* option : {"--help", "--usage", "--version", "-h"}) {
        // --quiet must not hide the failure: a text that was asked for is still written, and so
        // still fails, when other messages are silenced.
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(option) + (quiet ? " --quiet" : ""));
            std::vector<std::string> args = {option};
            if (quiet)
                args.push_back("--quiet");
            const cli_result r = run_cli(args, {.out = output_mode::full});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "tracksaw: error: writing messages (No space left on device)\n");
        }
    }
}

TEST(FaultInput, DirectoryOrMissingFileIsRefused)
{
    const scratch_dir dir;
    ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
    struct row {
        const char* name;
        std::vector<std::string> args;
        // A redirection for the shell to apply; empty means that the program is started without a
        // shell.
        std::string redirect;
        std::string error;
        std::string out_head;  // what the messages begin with
        std::string out_tail;  // and end with
    };
    // The end of the settings report. For a named input the line about opening it follows; for
    // standard input the report is the last thing printed.
    const std::string report_end = "Output filename:    out.%02d\n-\n";
    // A directory can be opened for reading and fails at the first read, so its errors say
    // "reading" and come after the line about opening. A missing file shows up twice: in a line
    // before the report, and as the final error once the report is out.
    const std::vector<row> rows = {
        {"directory read as wav", {"d", "out"}, "", "reading wav header (Is a directory)", "Host is:",
         report_end + "Opening file(r):   d\n-\n"},
        {"directory read as raw", {"--inraw", "d", "out"}, "", "reading  (Is a directory)", "Host is:",
         report_end + "Opening file(r):   d\n-\n"},
        {"directory on standard input", {"--inraw", "-w", "out"}, "<d", "reading  (Is a directory)", "Host is:",
         report_end},
        {"missing file", {"--inraw", "nothing.raw", "out"}, "", "opening file nothing.raw (No such file or directory)",
         "Failed to open file nothing.raw (No such file or directory)\nHost is:",
         report_end + "Opening file(r):   nothing.raw\n-\n"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const cli_result r = run_cli(row.args, {.cwd = dir.path(),
                                                .prefix = row.redirect.empty() ? std::vector<std::string>{}
                                                                               : shell_prefix(row.redirect)});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: " + row.error + "\n");
        EXPECT_TRUE(starts_with(r.out, row.out_head)) << r.out;
        EXPECT_TRUE(ends_with(r.out, row.out_tail)) << r.out;
        // Neither a directory nor a missing file yields a size, so the report must use the line
        // for unsizeable input.
        EXPECT_NE(r.out.find(not_sized), std::string::npos) << r.out;
        EXPECT_FALSE(file_exists(dir.file("out.01")));
    }
}

TEST(FaultInput, UnreadableFileWithoutRootRights)
{
    std::vector<std::string> unprivileged;
    // Root can read a file whatever its permission bits say, so under root the program is run as
    // user 65534 through setpriv. Otherwise the prefix stays empty and the program runs directly.
    if (geteuid() == 0) {
        const std::string setpriv = program_path("setpriv");
        if (setpriv.empty())
            GTEST_SKIP() << "running as root without setpriv: an unreadable file cannot be made";
        unprivileged = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        // A trial run: --version normally ends with status 1, so another status means that the
        // program cannot be started this way and the real check would fail for the wrong reason.
        if (run_cli({"--version"}, {.prefix = unprivileged}).status != 1)
            GTEST_SKIP() << "setpriv cannot run the program as user 65534 here";
    }
    const scratch_dir dir;
    write_file(dir.file("locked.raw"), sectors_le(2));
    // The permissions are removed after the content is written; in the other order an ordinary
    // user could not fill the file.
    ASSERT_EQ(chmod(dir.file("locked.raw").c_str(), 0), 0);
    const cli_result r = run_cli({"--inraw", "locked.raw", "out"}, {.cwd = dir.path(), .prefix = unprivileged});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: opening file locked.raw (Permission denied)\n");
    // As with a missing file, the failure is shown before the report and again as the final error.
    EXPECT_TRUE(starts_with(r.out, "Failed to open file locked.raw (Permission denied)\nHost is:")) << r.out;
    EXPECT_TRUE(ends_with(r.out, "Opening file(r):   locked.raw\n-\n")) << r.out;
    EXPECT_FALSE(file_exists(dir.file("out.01")));
}

TEST(FaultStreams, ClosedStandardStreams)
{
    const scratch_dir dir;
    const std::string data = sectors_le(3);
    write_file(dir.file("in.raw"), data);
    // Audio meant for it fails; nothing may vanish silently.
    for (const char* format : {"--toraw", "--tocdr", "--towav"}) {
        SCOPED_TRACE(format);
        const cli_result r = run_cli({"--inraw", format, "in.raw"}, {.out = output_mode::closed, .cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: writing  (Bad file descriptor)\n");
    }
    // Audio read from a closed standard input fails the same way.
    for (const char* format : {"--inwav", "--inraw"}) {
        SCOPED_TRACE(format);
        const cli_result r = run_cli({format}, {.in = input_mode::closed});
        EXPECT_EQ(r.status, 3);
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses, not text. Raw input gives "reading" followed by two spaces; wav input names
        // the header.
        EXPECT_EQ(own_error_lines(r.err), std::string("tracksaw: error: ") +
                                              (format == std::string("--inwav") ? "reading wav header" : "reading ") +
                                              " (Bad file descriptor)\n");
    }
    // A named output gets exactly its audio: no message lands in it; the
    // messages themselves cannot be written, which ends the run, unless
    // they are silenced.
    struct named {
        const char* format;
        std::string expected;
    };
    // Raw input is taken as big endian and wav holds little endian, so the wav result is a 44-byte
    // header followed by the input with the bytes of each sample swapped. The raw result equals
    // the input.
    for (const named& n : {named{"--toraw", data}, named{"--towav", wav_header44(static_cast<std::uint32_t>(data.size())) +
                                                                      swap_bytes(data)}}) {
        SCOPED_TRACE(n.format);
        // The silenced run of the previous round left its out.01 behind, and the check below that
        // no file exists would find it. In the first round there is nothing to remove, so the
        // result is ignored.
        std::remove(dir.file("out.01").c_str());
        const cli_result r =
            run_cli({"--inraw", n.format, "in.raw", "out"}, {.out = output_mode::closed, .cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "tracksaw: error: writing messages (Bad file descriptor)\n");
        // The run must end before the output is opened, so not even an empty file may be left.
        EXPECT_FALSE(file_exists(dir.file("out.01")));
        const cli_result quiet = run_cli({"--quiet", "--inraw", n.format, "in.raw", "out"},
                                         {.out = output_mode::closed, .cwd = dir.path()});
        EXPECT_EQ(quiet.status, 0) << quiet.err;
        EXPECT_EQ(quiet.err, "");
        EXPECT_TRUE(same_bytes(read_file(dir.file("out.01")), n.expected));
    }
}

TEST(FaultOutput, MissingOutputDirectory)
{
    const scratch_dir dir;
    write_file(dir.file("in.raw"), sectors_le(2));
    const cli_result r = run_cli({"--inraw", "in.raw", "nodir/x"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: opening file nodir/x.01 (No such file or directory)\n");
    // The line about opening the output is printed before the attempt, so it is the last message
    // although the opening fails.
    EXPECT_TRUE(ends_with(r.out, "Output filename:    nodir/x.%02d\n-\nOpening file(r):   in.raw\n-\n"
                                 "Opening file(w):   nodir/x.01\n"))
        << r.out;
}

TEST(FaultInput, EndInsideWavHeader)
{
    const std::string canonical = wav_header44(0);
    // The format fields start at byte 20 of the canonical header: 12 bytes of RIFF, size and WAVE,
    // then 8 bytes of chunk tag and chunk size. They are 16 bytes long.
    const std::string fmt = riff_chunk("fmt ", canonical.substr(20, 16));
    // The declared size of 1000 is larger than all the inputs built from it, the longest being 54
    // bytes, so the end of the data comes before the declared end.
    const std::string riff = "RIFF" + le32(1000) + "WAVE";
    struct input {
        const char* name;
        std::string bytes;
    };
    // The cuts fall at different depths. 30 bytes are the 12 of the RIFF head, 8 of the chunk head
    // and 10 of the 16 format bytes. 40 bytes end right after the data tag, and 43 lack the last
    // byte of its size. The LIST chunk declares 26 bytes and has 8; the junk chunk declares 1000
    // and has 10.
    const std::vector<input> inputs = {
        {"empty", ""},
        {"RIFF and WAVE only", riff},
        {"inside the fmt chunk", (riff + fmt).substr(0, 30)},
        {"data tag without its size", canonical.substr(0, 40)},
        {"43 bytes of a canonical header", canonical.substr(0, 43)},
        {"inside a LIST chunk", riff + fmt + "LIST" + le32(26) + "INFOISFT"},
        {"a chunk running past the end", riff + fmt + "junk" + le32(1000) + std::string(10, 'j')},
        {"43 bytes that are not RIFF", "JUNK" + std::string(39, '\x01')},
    };
    struct way {
        const char* name;
        input_mode in;
        std::vector<std::string> args;
        // Both kinds of file can be measured and must show a size of 0, even where some header
        // bytes are present; a pipe must show the line for unsizeable input.
        std::string size_line;
    };
    const std::vector<way> ways = {
        {"named file", input_mode::null_device, {"in.wav", "out"}, sized_empty},
        {"redirected file", input_mode::file, {"-w", "out"}, sized_empty},
        {"pipe", input_mode::pipe, {"-w", "out"}, not_sized},
    };
    for (const input& i : inputs) {
        for (const way& w : ways) {
            SCOPED_TRACE(std::string(i.name) + ", " + w.name);
            const scratch_dir dir;
            write_file(dir.file("in.wav"), i.bytes);
            // The bytes are handed over both as in.wav and as standard input, so one call serves
            // the three ways: the arguments and the input mode decide which copy is read.
            const cli_result r = run_cli(w.args, {.in = w.in, .input = i.bytes, .cwd = dir.path()});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: EOF while reading wav header\n");
            EXPECT_NE(r.out.find(w.size_line), std::string::npos) << r.out;
            EXPECT_FALSE(file_exists(dir.file("out.01")));
        }
    }
}

TEST(FaultOutput, OutputIsTheInput)
{
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string redirect;
        std::string shown;  // also the file that must stay as it was
    };
    // The output name x becomes x.01, x.02 and so on, which is how it can meet the input. The
    // shell opens with 1<> because a plain > would empty x.01 before the program starts, and there
    // would be no content left to protect. In the second row the clash is with the second track,
    // so the check has to cover later tracks too.
    const std::vector<row> rows = {
        {"both named", {"--inraw", "--toraw", "-r", "x.01", "-w", "x"}, "", "x.01"},
        {"a later track is the input", {"--inraw", "--toraw", "-r", "x.02", "-w", "x", "--cut", "0", "1", "2"}, "",
         "x.02"},
        {"both named, wav output", {"--inraw", "--towav", "-r", "x.01", "-w", "x"}, "", "x.01"},
        {"through a symbolic link", {"--inraw", "--toraw", "-r", "data.raw", "-w", "x"}, "", "x.01"},
        {"standard output onto the named input", {"--inraw", "--toraw", "-r", "x.01"}, "1<>x.01", "(stdout)"},
        {"standard input and the named output", {"--inraw", "--toraw", "-w", "x"}, "<x.01", "x.01"},
        {"both standard streams", {"--inraw", "--toraw"}, "<x.01 1<>x.01", "(stdout)"},
        // The audio goes to a named file, the messages onto the input.
        {"messages on standard output, the named input", {"--inraw", "--toraw", "-r", "x.01", "-w", "y"}, "1<>x.01",
         "(stdout)"},
        {"messages on standard output, the input", {"--toraw", "-w", "y"}, "<x.01 1<>x.01", "(stdout)"},
    };
    const std::string data = sectors_le(3);
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new directory for each row, because the rows use the same file names and expect them
        // in their initial state.
        const scratch_dir dir;
        write_file(dir.file("data.raw"), data);
        // "(stdout)" is what the error line shows, not a file; in those rows the file behind
        // standard output is x.01.
        const std::string kept = row.shown == "(stdout)" ? "x.01" : row.shown;
        // Here x.01 is a link to data.raw, so the input and output names differ and comparing
        // names would miss that they are one file.
        if (std::string(row.name) == "through a symbolic link")
            ASSERT_EQ(symlink("data.raw", dir.file(kept).c_str()), 0);
        else
            write_file(dir.file(kept), data);
        const cli_result r = run_cli(row.args, {.cwd = dir.path(),
                                                .prefix = row.redirect.empty() ? std::vector<std::string>{}
                                                                               : shell_prefix(row.redirect)});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: output file is the input file: " + row.shown + "\n");
        // The input must be untouched, so the refusal has to come before the file is truncated or
        // written. For the link this reads data.raw through it.
        EXPECT_TRUE(same_bytes(read_file(dir.file(kept)), data));
        // Matters for the two rows whose audio goes to y: the run must stop before that output is
        // created.
        EXPECT_FALSE(file_exists(dir.file("y.01")));
    }
}

// Memory that runs out anywhere ends the run with kind 4 and its one line:
// here the values of a terabyte of silence analysis, under a small limit.
TEST(FaultMemory, ExhaustedMemoryIsKindFour)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The feature test has a nested #if of its own because a compiler without __has_feature could
    // not parse the call, even behind a defined() in the same condition.
    GTEST_SKIP() << "AddressSanitizer maps more address space than the limit allows";
#endif
#endif
    const scratch_dir dir;
    const std::string input = dir.file("in.raw");
    write_file(input, "");
    // Extending an empty file leaves a hole that takes up almost no disk space and reads as zeros,
    // so the program sees 2^40 bytes of silence.
    ASSERT_EQ(truncate(input.c_str(), 1L << 40), 0) << "a sparse file of 1 TiB";
    // ulimit -v counts KiB, so the address space is capped at about 390 MiB. The shell sets the
    // limit on itself, and the program inherits it through exec.
    const cli_result r = run_cli({"--inraw", "--silencecuts", "--silenceplot", "p.svg", "in.raw"},
                                 {.cwd = dir.path(), .prefix = shell_prefix("ulimit -v 400000;")});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: Could not allocate memory\n");
    // The error line must also be the last thing in the error stream, so nothing may be printed
    // after memory has run out.
    EXPECT_TRUE(ends_with(r.err, "tracksaw: error: Could not allocate memory\n")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(file_exists(dir.file("p.svg")));
}

// An error exit leaves the track being written unfinished: a wav header
// written at its opening says 0 data bytes, and the tracks closed before it
// are complete.
TEST(FaultUnfinished, WavTrackLeftByAnErrorClaimsNoData)
{
    const std::string data = sectors_le(200);  // raw big endian as read
    // The complete first track: a header that declares 2 * 2352 = 4704 data bytes, then the first
    // two sectors with their bytes swapped.
    const std::string first_track = wav_header44(2 * sector) + swap_bytes(data.substr(0, 2 * sector));
    // The reported count includes the header: 4704 + 44 = 4748 bytes.
    const std::string first_stats = "Wrote bytes:       " + std::to_string(first_track.size()) + " -> t.01\n";

    {
        SCOPED_TRACE("a write beyond the file size limit");
        const scratch_dir dir;
        write_file(dir.file("in.raw"), data);
        // 64 KiB (or 128 KiB where ulimit counts KiB); SIGXFSZ ignored so the write fails instead.
        const cli_result r = run_cli({"--inraw", "--towav", "-r", "in.raw", "-w", "t", "--cut", "0", "2", "0"},
                                     {.cwd = dir.path(), .prefix = shell_prefix("trap '' XFSZ; ulimit -f 128;")});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: writing  (File too large)\n");
        EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), first_track));
        EXPECT_NE(r.out.find(first_stats), std::string::npos) << r.out;
        // The unfinished track must not get a line that reports its size.
        EXPECT_EQ(r.out.find("-> t.02"), std::string::npos) << r.out;
        const std::string second = read_file(dir.file("t.02"));
        // ASSERT, because taking the text from position 44 below would throw for a shorter file.
        ASSERT_GE(second.size(), 44u);
        // Shows that the track was really cut short; a complete one would have exactly this size.
        EXPECT_LT(second.size(), 44 + data.size() - 2 * sector);
        EXPECT_EQ(second.substr(0, 44), wav_header44(0));
        // What was written up to the error stays.
        EXPECT_TRUE(same_bytes(second.substr(44), swap_bytes(data.substr(2 * sector, second.size() - 44))));
    }
    {
        SCOPED_TRACE("the next track cannot be opened");
        const scratch_dir dir;
        write_file(dir.file("in.raw"), data);
        // A directory under the second track's name makes opening it for writing fail, after the
        // first track has been written and closed.
        ASSERT_EQ(mkdir(dir.file("t.02").c_str(), 0755), 0);
        const cli_result r = run_cli({"--inraw", "--towav", "-r", "in.raw", "-w", "t", "--cut", "0", "2", "4"},
                                     {.cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: opening file t.02 (Is a directory)\n");
        EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), first_track));
        EXPECT_NE(r.out.find(first_stats), std::string::npos) << r.out;
        // No message may follow the line about opening t.02, so the run ends at the failed opening
        // instead of going on with the next cut.
        EXPECT_TRUE(ends_with(r.out, "-\nOpening file(w):   t.02\n")) << r.out;
    }
}

}  // namespace
