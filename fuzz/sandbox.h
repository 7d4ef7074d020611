#pragma once

// Runs the whole program in-process, again and again, inside a scratch
// directory of its own, with its messages kept off the terminal and its
// files capped in size. Shared by the fuzz targets and their corpus replay.

#include <string>
#include <vector>

#include "base/settings.h"

namespace fuzz {

/// Largest file the program may write; a bigger write fails with EFBIG.
inline constexpr long file_size_cap = 4L * 1024 * 1024;

/// Creates the scratch directory (once per process) and moves into it. Relative
/// paths given to the fuzzer before this call no longer resolve afterwards.
void enter_sandbox(const char* target);

/// True when every byte of `arg` is safe for a name in the scratch directory
/// and for the command line: no '/', no "..".
bool arg_is_confined(const std::string& arg);

/// Deletes every entry of the scratch directory but the names in `keep`, and
/// every file in the folders `emptied` (kept themselves).
void clean_sandbox(const std::vector<std::string>& keep, const std::vector<std::string>& emptied = {});

void write_file(const std::string& name, const std::string& data);
std::string read_file(const std::string& name);

/// The files in the scratch directory but the names in `keep`, and those in
/// its folders `folders` as "FOLDER/NAME", sorted.
std::vector<std::string> list_sandbox(const std::vector<std::string>& keep,
                                      const std::vector<std::string>& folders = {});

/// Fails when a run left anything outside the scratch directory: beside it
/// (where a name that climbs would land) or in the root folder (where a name
/// made absolute would).
void check_nothing_outside();

/// Where the program's standard input comes from during a run.
struct stdin_source {
    enum kind_t { null_device, file, pipe } kind = null_device;
    std::string file_name;  // for file
    std::string bytes;      // for pipe
};

/// What parse_options made of an argument vector.
struct parsed_args {
    bool accepted = false;   // the option scan ended without an error
    settings_record settings{};
};

/// Arguments without argv[0]; the strings must outlive the returned record,
/// whose name fields point into them.
parsed_args parse_args(std::vector<std::string>& args);

/// tracksaw_main on a copy of `args` (argv[0] added), with standard output and
/// error sent to logs, and standard input as given. Returns the status.
int run_program(std::vector<std::string>& args, const stdin_source& in);

/// What the last run (or option scan) wrote to standard output and error.
std::string program_stdout();
std::string program_stderr();

/// Reports a failed check with the program's last error lines, then aborts so
/// the fuzzer keeps the input.
[[noreturn, gnu::format(printf, 1, 2)]] void fail(const char* format, ...);

}  // namespace fuzz
