#pragma once

// Runs of the built program over inputs too large to hold in memory: the
// input is streamed into a pipe by a child process or redirected from a file,
// the audio goes to a file or a device, and only the messages are kept.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/settings_report.h"

namespace big {

inline constexpr std::uint64_t sector = 2352;
inline constexpr std::uint64_t five_gib = 5ULL << 30;

/// Byte `offset` of an endless deterministic stream: little-endian 64-bit
/// words of a mixed counter, so that every slice is distinct from its neighbours.
inline unsigned char pattern_byte(std::uint64_t offset)
{
    const std::uint64_t word = (offset / 8 + 1) * 0x9E3779B97F4A7C15ULL;
    return static_cast<unsigned char>(word >> (8 * (offset % 8)));
}

inline std::string pattern_slice(std::uint64_t offset, std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(pattern_byte(offset + i));
    return s;
}

inline bool write_all(int fd, const char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

/// Writes the first `total` bytes of the stream to `fd`; stops when the reader is gone.
inline void write_pattern(int fd, std::uint64_t total)
{
    constexpr std::size_t block_words = 1 << 17;
    std::vector<std::uint64_t> block(block_words);
    for (std::uint64_t done = 0; done < total;) {
        const std::uint64_t first_word = done / 8;
        for (std::size_t i = 0; i < block_words; ++i) {
            const std::uint64_t v = (first_word + i + 1) * 0x9E3779B97F4A7C15ULL;
            unsigned char* b = reinterpret_cast<unsigned char*>(&block[i]);
            for (int k = 0; k < 8; ++k)
                b[k] = static_cast<unsigned char>(v >> (8 * k));
        }
        const std::uint64_t left = total - done;
        const std::size_t n = left < block_words * 8 ? static_cast<std::size_t>(left) : block_words * 8;
        if (!write_all(fd, reinterpret_cast<const char*>(block.data()), n))
            return;
        done += n;
    }
}

/// Copies a file into `fd`, so that a file can be read back through a pipe.
inline void copy_file(const std::string& path, int fd)
{
    const int in = open(path.c_str(), O_RDONLY);
    if (in < 0)
        return;
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t r = read(in, buf.data(), buf.size());
        if (r <= 0 || !write_all(fd, buf.data(), static_cast<std::size_t>(r)))
            break;
    }
    close(in);
}

struct setup {
    std::function<void(int)> feed;  // set: standard input is a pipe this writes into
    std::string stdin_path;         // else: standard input redirected from this file
    std::string stdout_path = "/dev/null";  // empty: a file read back into `out`
    std::string cwd;
};

struct result {
    int status = -1;
    std::string out;  // standard output when captured
    std::string err;
    double seconds = 0;
};

inline int wait_status(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline result run(const std::vector<std::string>& args, const setup& s)
{
    const scratch_dir io;
    const std::string err_path = io.file("stderr");
    const std::string out_path = s.stdout_path.empty() ? io.file("stdout") : s.stdout_path;
    std::vector<std::string> words{TRACKSAW_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    int feed_pipe[2] = {-1, -1};
    pid_t feeder = -1;
    if (s.feed) {
        if (pipe(feed_pipe) != 0)
            return {};
        feeder = fork();
        if (feeder == 0) {
            close(feed_pipe[0]);
            signal(SIGPIPE, SIG_IGN);
            s.feed(feed_pipe[1]);
            _exit(0);
        }
        close(feed_pipe[1]);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (!s.cwd.empty() && chdir(s.cwd.c_str()) != 0)
            _exit(126);
        const int in = s.feed ? feed_pipe[0] : open(s.stdin_path.empty() ? "/dev/null" : s.stdin_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0)
            _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd = 3; fd < 256; ++fd)
            close(fd);
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (feed_pipe[0] >= 0)
        close(feed_pipe[0]);
    result r;
    r.status = wait_status(pid);
    if (feeder > 0)
        wait_status(feeder);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.err = read_file(err_path);
    if (s.stdout_path.empty())
        r.out = read_file(out_path);
    std::printf("[   time   ] %s: %.1f s\n", words.size() > 1 ? words[1].c_str() : "", r.seconds);
    return r;
}

inline std::string time_text(std::uint64_t bytes)
{
    return expected_time(bytes);
}

/// The fields of the settings report that these tests vary.
struct report_fields {
    std::string order_in = "little";
    std::string order_out = "big";
    std::string format_in = "wav";
    std::string format_out = "cdr";
    long long insize = -1;
    int ncuts = 0;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::string infile = "(stdin)";
    std::string outfile = "(stdout)";  // as shown, e.g. "t.%02d"
};

inline std::string settings_report(const report_fields& f)
{
    ::report_fields all;
    all.in_order = f.order_in;
    all.out_order = f.order_out;
    all.formats = f.format_in + " -> " + f.format_out;
    if (f.insize >= 0)
        all.input_size = input_size_text(static_cast<std::uint64_t>(f.insize));
    all.cuts = std::to_string(f.ncuts);
    all.first = cut_text(f.first);
    all.last = cut_text(f.last);
    all.infile = f.infile;
    all.outfile = f.outfile;
    return expected_report(all);
}

/// Statistics line of a closed track.
inline std::string wrote_line(std::uint64_t bytes, const std::string& name, bool cdr)
{
    std::string s = "Wrote bytes:       " + std::to_string(bytes);
    if (cdr)
        s += " (" + std::to_string(bytes / sector) + " C, " + time_text(bytes) + " min)";
    return s + " -> " + name + "\n";
}

inline std::string total_line(std::uint64_t bytes, bool cdr)
{
    std::string s = "Wrote bytes total: " + std::to_string(bytes);
    if (cdr)
        s += " (" + std::to_string(bytes / sector) + " C, " + time_text(bytes) + " min)";
    return s + "\n";
}

/// Replaces each elapsed-time figure of the well-formed time lines by "T", so
/// that the rest of the text can be compared byte for byte.
inline std::string mask_times(const std::string& text)
{
    static const std::regex elapsed(R"((Execution time:    |Exec time total:   )\d\d:\d\d:\d\d h  \(\d+ s\))");
    return std::regex_replace(text, elapsed, "$1T");
}

inline const std::string track_time = "Execution time:    T\n-\n";
inline const std::string total_time = "Exec time total:   T\n";

}  // namespace big
