// The built program under valgrind's memory checker, one run per mode: a
// leak or an invalid access turns the exit status into 99.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/program_path.h"

namespace {

// Leaks count as errors only with the full leak check, and here only definite and indirect ones
// do; blocks still reachable at exit pass. With -q valgrind prints nothing unless it has something
// to report.
const std::vector<std::string> memcheck_options = {
    "-q", "--error-exitcode=99", "--leak-check=full",
    "--errors-for-leak-kinds=definite,indirect", "--track-fds=no"};

/// valgrind's own report lines ("==pid== ...").
std::string valgrind_lines(const std::string& err)
{
    // A line counts if "==" stands at its very start: rfind with position 0 looks nowhere else.
    // The program's own messages are left out, so an empty result means valgrind had nothing to
    // say.
    std::istringstream in(err);
    std::string line;
    std::string kept;
    while (std::getline(in, line))
        if (line.rfind("==", 0) == 0)
            kept += line + "\n";
    return kept;
}

TEST(Valgrind, EveryModeRunsCleanly)
{
    if (!have_program("valgrind"))
        GTEST_SKIP() << "valgrind is not installed; the memory check is not run";
    // run_cli gets this list as the prefix of the command, so valgrind's path goes first and its
    // options follow.
    std::vector<std::string> memcheck = memcheck_options;
    memcheck.insert(memcheck.begin(), program_path("valgrind"));
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav_file(sectors_le(40)));
    // Sound, a silence longer than the default delay, sound: two intervals.
    const std::string silent(70 * 2352, '\0');
    // The file is 10 sectors of sound, 70 of silence, 10 of sound and 5 of silence, 95 in all.
    const std::string sound = sectors_le(10);
    write_file(dir.file("gaps.raw"), sound + silent + sound + silent.substr(0, 5 * 2352));

    struct row {
        std::string mode;
        std::vector<std::string> args;
        input_mode in;
        // The exit status the program gives by itself, here 0 to 3, which cannot be confused with
        // valgrind's 99.
        int status;
    };
    // The rows run in order in one directory, and files written by earlier ones stay there. The
    // inputs in.wav and gaps.raw must therefore not be used as output names. Runs that end in an
    // error are included, since their early exits have to release memory too.
    const std::vector<row> rows = {
        {"plain conversion", {"in.wav", "out"}, input_mode::null_device, 0},
        {"plain conversion through pipes", {"--toraw", "-o"}, input_mode::pipe, 0},
        {"cutting into wav tracks", {"--towav", "-r", "in.wav", "-w", "t", "--cut", "2", "5", "5", "0"},
         input_mode::null_device, 0},
        {"fades, integer scale, mono", {"--fadein", "2", "--fadeout", "3", "--iscale", "50", "--monostereo",
                                        "--swapchannels", "--ss", "1", "--es", "1", "in.wav"},
         input_mode::null_device, 0},
        {"float scale and fades on a cut", {"--fscale", "0.7", "--fadein", "1", "--fadeout", "1", "-r", "in.wav",
                                            "--cut", "3", "20"},
         input_mode::null_device, 0},
        {"silence cuts", {"--inraw", "-i", "--silencecuts", "gaps.raw"}, input_mode::null_device, 0},
        {"silence info", {"--inraw", "-i", "--silenceinfo", "--verbose"}, input_mode::pipe, 0},
        {"silence tracks, the threshold found, two tracks, the plot",
         {"--inraw", "-i", "--silencetracks", "--silencethresh", "auto", "--tracks", "2", "--mintrack", "0",
          "--minsound", "0", "--silenceplot", "p.svg", "gaps.raw"},
         input_mode::null_device, 0},
        {"silence info at the threshold found", {"--inraw", "-i", "--silenceinfo", "--silencethresh", "auto"},
         input_mode::pipe, 0},
        {"missing input", {"missing.wav", "out"}, input_mode::null_device, 3},
        {"wav to a pipe, its header written up front", {"--towav", "in.wav"}, input_mode::null_device, 0},
        {"unknown option", {"--bogus"}, input_mode::null_device, 2},
        {"usage", {"--usage"}, input_mode::null_device, 1},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.mode);
        // A pipe row gets gaps.raw if its first argument is "--inraw" and in.wav otherwise, so a
        // new raw row through a pipe has to put that option first.
        const std::string stdin_data = row.in == input_mode::pipe
                                           ? read_file(dir.file(row.args[0] == "--inraw" ? "gaps.raw" : "in.wav"))
                                           : std::string();
        const cli_result r =
            run_cli(row.args, {.in = row.in, .input = stdin_data, .cwd = dir.path(), .prefix = memcheck});
        EXPECT_EQ(r.status, row.status) << own_error_lines(r.err) << valgrind_lines(r.err);
        // Checked apart from the status, so that a report which leaves the exit status alone fails
        // the row too.
        EXPECT_EQ(valgrind_lines(r.err), "");
    }
}

}  // namespace
