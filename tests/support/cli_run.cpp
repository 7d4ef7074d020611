/*
 * Runs the tracksaw binary as a child process with chosen standard streams and collects its
 * output, error text and exit status, beside small helpers for files and shell commands. run_cli
 * prepares pipes, terminal, arguments and environment before the fork; the child then only
 * connects its descriptors and executes. The parent feeds the input and drains both outputs in a
 * single poll loop, so that neither side can block the other on a full pipe, and waits for the
 * child once all streams have ended.
 */
#include "support/cli_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// Reads errno, so it has to be called before anything else can change it.
void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

std::string temp_root()
{
    const char* t = std::getenv("TMPDIR");
    return t != nullptr && *t != '\0' ? t : "/tmp";
}

void set_nonblocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

scratch_dir::scratch_dir()
{
    std::string pattern = temp_root() + "/tracksaw-test-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so the real name is known only afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        fail("mkdtemp");
    path_ = pattern;
    // mkdtemp gives access to the owner alone; this lets a program run under another user id use
    // the directory too.
    chmod(path_.c_str(), 0777);
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    // The error_code overload is used because a destructor must not throw.
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

bool file_exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool have_program(const std::string& name)
{
    return run_shell("command -v " + name + " >/dev/null 2>&1") == 0;
}

int run_shell(const std::string& command, std::string* out)
{
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return -1;
    std::string text;
    char buf[65536];
    std::size_t n;
    // Reads to the end before pclose, so the command cannot stall on a full pipe.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    const int status = pclose(p);
    if (out != nullptr)
        *out = text;
    // Death by a signal is reported as shells do it: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string own_error_lines(const std::string& err)
{
    std::istringstream in(err);
    std::string line;
    std::string kept;
    while (std::getline(in, line))
        if (line.rfind("tracksaw: error: ", 0) == 0 ||
            line == "Use -h or -u or --usage for usage, or --help for more help")
            kept += line + "\n";
    return kept;
}

cli_result run_cli(const std::vector<std::string>& args, const cli_options& options)
{
    // Lives until the function returns, so the captured output file can still be read at the end.
    const scratch_dir io;
    // -1 marks an end that does not exist or is already closed; the closing code and the poll loop
    // below depend on it.
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (options.in == input_mode::pipe && pipe(in_pipe) != 0)
        fail("pipe");
    if (options.out == output_mode::pipe && pipe(out_pipe) != 0)
        fail("pipe");
    if (pipe(err_pipe) != 0)
        fail("pipe");
    int terminal = -1;
    std::string terminal_name;
    if (options.out == output_mode::terminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
            fail("posix_openpt");
        terminal_name = ptsname(terminal);
        // The terminal's master side takes the place of a pipe's read end, so the loop below needs
        // no case for it. The write end stays -1 because the child opens the other side by name.
        out_pipe[0] = terminal;
    }
    const std::string in_file = io.file("stdin");
    const std::string out_file = io.file("stdout");
    if (options.in == input_mode::file)
        write_file(in_file, options.input);

    std::vector<std::string> words = options.prefix;
    words.push_back(TRACKSAW_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    // Holds pointers into `words`, which must not change from here on. With a prefix, its first
    // word is what gets executed, and execve does not search PATH for it.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_store;
    for (char** e = environ; *e != nullptr; ++e)
        env_store.emplace_back(*e);
    env_store.insert(env_store.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    for (std::string& e : env_store)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        // The child leaves only through execve or _exit, so it never runs the destructor that
        // would delete the parent's scratch directory.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
            _exit(126);
        switch (options.in) {
        case input_mode::null_device: {
            const int fd = open("/dev/null", O_RDONLY);
            dup2(fd, 0);
            break;
        }
        case input_mode::pipe:
            dup2(in_pipe[0], 0);
            break;
        case input_mode::file: {
            const int fd = open(in_file.c_str(), O_RDONLY);
            dup2(fd, 0);
            break;
        }
        case input_mode::closed:
            close(0);
            break;
        }
        switch (options.out) {
        case output_mode::pipe:
            dup2(out_pipe[1], 1);
            break;
        case output_mode::file: {
            const int fd = open(out_file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
            dup2(fd, 1);
            break;
        }
        case output_mode::closed:
            close(1);
            break;
        // Every write to this device fails with ENOSPC, as on a full disk.
        case output_mode::full: {
            const int fd = open("/dev/full", O_WRONLY);
            dup2(fd, 1);
            break;
        }
        case output_mode::terminal: {
            const int fd = open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
            termios raw {};
            tcgetattr(fd, &raw);
            // Raw mode turns off output processing, which would otherwise turn each newline into
            // carriage return and newline.
            cfmakeraw(&raw);
            tcsetattr(fd, TCSANOW, &raw);
            dup2(fd, 1);
            break;
        }
        }
        dup2(err_pipe[1], 2);
        // Drops the pipe ends inherited from the parent. A child still holding the write end of
        // its own input would never see that input end.
        for (int fd = 3; fd < 256; ++fd)
            close(fd);
        // An ignored signal stays ignored across execve, so the default is set explicitly.
        signal(SIGPIPE, SIG_DFL);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    cli_result result;
    if (in_pipe[0] >= 0)
        close(in_pipe[0]);
    // The parent must give up its copies of the write ends, or the reads below would never reach
    // the end of the output.
    if (out_pipe[1] >= 0)
        close(out_pipe[1]);
    close(err_pipe[1]);
    // The program may stop reading early; a write to its closed pipe must not kill us.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    std::size_t written = 0;
    bool paused = false;
    if (in_pipe[1] >= 0) {
        // poll promises only some room. A blocking write of a large input could hang while the
        // child waits for its own output to be read.
        set_nonblocking(in_pipe[1]);
        if (options.input.empty()) {
            close(in_pipe[1]);
            in_pipe[1] = -1;
        }
    }
    for (;;) {
        pollfd fds[3];
        int n = 0;
        const int out_fd = out_pipe[0];
        const int err_fd = err_pipe[0];
        if (out_fd >= 0)
            fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0)
            fds[n++] = {err_fd, POLLIN, 0};
        if (in_pipe[1] >= 0)
            fds[n++] = {in_pipe[1], POLLOUT, 0};
        if (n == 0)
            break;
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR)
                continue;
            fail("poll");
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == in_pipe[1]) {
                // With 10 bytes of input and pause_after 4, writes stop at byte 4, the next turn
                // sleeps for pause_ms, and then the other 6 bytes go out.
                std::size_t until = options.input.size();
                if (!paused && options.pause_ms > 0 && written < options.pause_after)
                    until = options.pause_after;
                if (!paused && options.pause_ms > 0 && written == options.pause_after) {
                    // poll without descriptors serves as a sleep; the outputs are not read
                    // meanwhile.
                    poll(nullptr, 0, options.pause_ms);
                    paused = true;
                }
                const ssize_t w = write(in_pipe[1], options.input.data() + written, until - written);
                if (w > 0)
                    written += static_cast<std::size_t>(w);
                // EAGAIN just means trying again on a later turn. Any other error, such as EPIPE
                // from a program that stopped reading, ends the input, while its output is still
                // collected.
                if (w < 0 && errno != EAGAIN) {
                    close(in_pipe[1]);
                    in_pipe[1] = -1;
                } else if (written == options.input.size()) {
                    close(in_pipe[1]);
                    in_pipe[1] = -1;
                }
                continue;
            }
            char buf[65536];
            // A terminal whose other side is closed reads as an error (EIO): its end.
            const ssize_t r = read(fds[i].fd, buf, sizeof buf);
            std::string& sink = fds[i].fd == out_pipe[0] ? result.out : result.err;
            if (r > 0) {
                sink.append(buf, static_cast<std::size_t>(r));
            } else {
                close(fds[i].fd);
                if (fds[i].fd == out_pipe[0])
                    out_pipe[0] = -1;
                else
                    err_pipe[0] = -1;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGPIPE, &previous, nullptr);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has been waited for, when all it wrote is in the file.
    if (options.out == output_mode::file)
        result.out = read_file(out_file);
    return result;
}
