#pragma once

#include <string>
#include <vector>

/// How the program's standard input is given.
enum class input_mode {
    null_device,  // /dev/null
    pipe,         // a pipe fed with `input`
    file,         // a regular file holding `input`, redirected
    closed,       // descriptor 0 closed
};

/// How the program's standard output is taken.
enum class output_mode {
    pipe,    // a pipe, read into `out`
    file,    // a regular (seekable) file, read into `out`
    closed,    // descriptor 1 closed
    full,      // /dev/full
    terminal,  // a pseudo-terminal in raw mode, what it shows read into `out`
};

struct cli_options {
    input_mode in = input_mode::null_device;
    std::string input;
    output_mode out = output_mode::pipe;
    std::string cwd;                     // empty: the current directory
    std::vector<std::string> env;        // NAME=VALUE added to the environment
    std::vector<std::string> prefix;     // a command put before the program (setpriv ...)
    /// For a piped input: after this many bytes, the rest only once `pause_ms`
    /// have gone by (a run that lasts, whatever the machine's speed).
    std::size_t pause_after = 0;
    int pause_ms = 0;
};

struct cli_result {
    int status = -1;      // exit status, or 128 + signal
    std::string out;
    std::string err;
};

/// Runs the built tracksaw with `args` (argv[0] not included).
cli_result run_cli(const std::vector<std::string>& args, const cli_options& options = {});

/// A fresh directory, removed with its contents at the end of the scope.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);
bool file_exists(const std::string& path);
/// True when `name` is found on PATH.
bool have_program(const std::string& name);
/// Runs a shell command; returns its exit status and puts its standard output in `out`.
int run_shell(const std::string& command, std::string* out = nullptr);

/// The error lines the program itself writes (those starting with "tracksaw: error: "
/// and the usage hint), without the option scanner's own diagnostics.
std::string own_error_lines(const std::string& err);
