/*
 * Sets up a scratch directory once per process, then runs the program's entry point in it with
 * descriptors 0, 1 and 2 redirected. The state lives in one global, filled by enter_sandbox, which
 * has to come before any run. A run parses the arguments, attaches standard input, calls the
 * program inside a quiet_scope and then checks for a leaked descriptor and the exit status. The
 * logs hold the output of the latest scope until the next one empties them. A failed check
 * restores the real descriptors, prints its message and aborts, and the abort handler adds the end
 * of the error log.
 */
#include "sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/error.h"
#include "cli/driver.h"
#include "cli/options.h"
#include "support/folder_files.h"

// Present when a sanitizer runtime is linked in: its reports must reach the
// real standard error while the program's own goes to the log.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace fuzz {
namespace {

// Descriptors stay -1 until opened, which lets the restore, dump and failure code run at any stage
// of the setup.
struct sandbox_state {
    bool entered = false;
    std::string base;   // holds the log and the work directory
    std::string work;   // the program's current directory
    int real_stdout = -1;
    int real_stderr = -1;
    int null_fd = -1;
    int log_fd = -1;    // the program's standard error during a run
    int out_log_fd = -1;  // its standard output
    struct sigaction previous_abort {};
    std::vector<std::string> root_entries;  // what the root folder held at the start
};

sandbox_state box;

// Async-signal-safe: used from the abort handler.
void restore_standard_fds()
{
    // dup2 leaves the saved copy open, so a second call does no harm: fail() restores, then its
    // abort brings the handler here again.
    if (box.real_stdout >= 0)
        dup2(box.real_stdout, 1);
    if (box.real_stderr >= 0)
        dup2(box.real_stderr, 2);
}

// Loops because write may take only part of the data; gives up silently on an error, having
// nowhere to report it.
void write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Async-signal-safe: the end of what the program wrote to standard error.
void dump_log()
{
    if (box.log_fd < 0 || box.real_stderr < 0)
        return;
    static char tail[4096];
    struct stat st {};
    if (fstat(box.log_fd, &st) != 0 || st.st_size == 0)
        return;
    // Start of the last 4096 bytes: a log of 10000 bytes is read from 5904, one of 300 from 0.
    const off_t from = st.st_size > static_cast<off_t>(sizeof tail)
                           ? st.st_size - static_cast<off_t>(sizeof tail)
                           : 0;
    const ssize_t got = pread(box.log_fd, tail, sizeof tail, from);
    if (got <= 0)
        return;
    static const char head[] = "---- standard error of the program in this run:\n";
    static const char foot[] = "----\n";
    write_all(box.real_stderr, head, sizeof head - 1);
    write_all(box.real_stderr, tail, static_cast<std::size_t>(got));
    write_all(box.real_stderr, foot, sizeof foot - 1);
}

// Descriptors come back first, then the log's tail is printed, and the earlier handler goes last
// because it may not return.
void on_abort(int sig, siginfo_t* info, void* context)
{
    restore_standard_fds();
    dump_log();
    const struct sigaction& prev = box.previous_abort;
    // SA_SIGINFO tells which of the two handler fields is in use, and so which signature to call.
    if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
        prev.sa_sigaction(sig, info, context);
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        prev.sa_handler(sig);
    } else {
        // With no earlier handler, or an ignored signal, the default action ends the process. The
        // raised signal stays blocked until this handler returns.
        signal(sig, SIG_DFL);
        raise(sig);
    }
}

void remove_entries(const std::string& dir, const std::vector<std::string>& keep)
{
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    // Names are gathered before anything is deleted, since readdir need not give a consistent
    // listing of a folder that changes under it.
    std::vector<std::string> doomed;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (std::find(keep.begin(), keep.end(), name) == keep.end())
            doomed.push_back(name);
    }
    closedir(d);
    for (const std::string& name : doomed)
        unlink((dir + "/" + name).c_str());
}

// Works from the inside out, because rmdir takes only empty folders. Registered with atexit, which
// abort does not run, so after a failed check the logs and the work directory remain.
void remove_sandbox()
{
    if (!box.entered)
        return;
    remove_entries(box.work, {});
    rmdir(box.work.c_str());
    unlink((box.base + "/stderr.log").c_str());
    unlink((box.base + "/stdout.log").c_str());
    rmdir(box.base.c_str());
}

// open returns the lowest unused number, so a run that leaves that number occupied changes the
// answer: 3 before, 4 after.
int lowest_free_fd()
{
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        close(fd);
    return fd;
}

int keep_fd(int fd)
{
    // Far above what the program will be given, so runs never see it.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 100);
    // A failed open handed in as -1 ends up here too, as fcntl rejects it.
    if (copy < 0)
        fail("cannot duplicate descriptor %d: %s", fd, std::strerror(errno));
    return copy;
}

// The program's standard streams go to the null device and the log for the
// length of one scope; nothing may be left buffered across the switch.
class quiet_scope {
public:
    quiet_scope()
    {
        // Flushed while 1 and 2 are still the real streams, or earlier output would end up in the
        // logs.
        std::fflush(stdout);
        std::fflush(stderr);
        // Each scope starts with empty logs, so a reader sees the output of one scope, not a sum
        // of several.
        if (ftruncate(box.log_fd, 0) != 0 || ftruncate(box.out_log_fd, 0) != 0)
            fail("cannot empty the logs: %s", std::strerror(errno));
        dup2(box.out_log_fd, 1);
        dup2(box.log_fd, 2);
    }
    // Flushes before restoring, so that text the program left in stdio buffers reaches the logs.
    // Also runs when an exception leaves the scope.
    ~quiet_scope()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        restore_standard_fds();
    }
    // A copy's destructor would restore the real streams while the original scope was still open.
    quiet_scope(const quiet_scope&) = delete;
    quiet_scope& operator=(const quiet_scope&) = delete;
};

// The stdio stream keeps buffered bytes and a cached file offset; both
// belong to the previous descriptor 0.
void reset_stdin_stream()
{
    // Purged first: fflush on an input stream may seek back over unread bytes, which would move
    // the offset of the new descriptor 0. Clearing the end-of-file flag lets the next run read
    // again after one that reached the end.
    __fpurge(stdin);
    std::fflush(stdin);
    std::clearerr(stdin);
}

void attach_stdin(const stdin_source& in)
{
    switch (in.kind) {
    case stdin_source::null_device:
        dup2(box.null_fd, 0);
        break;
    case stdin_source::file: {
        const int fd = open(in.file_name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fail("cannot open %s for standard input: %s", in.file_name.c_str(), std::strerror(errno));
        dup2(fd, 0);
        // Descriptor 0 keeps the file open; closing the extra number returns it before the free
        // descriptors are measured.
        close(fd);
        break;
    }
    case stdin_source::pipe: {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0)
            fail("pipe: %s", std::strerror(errno));
        const long room = fcntl(p[1], F_GETPIPE_SZ);
        // Nothing reads the pipe until the run starts, so a write beyond its capacity would block
        // forever. With room for 65536 bytes, 65536 pass and 65537 fail.
        if (room < 0 || static_cast<unsigned long>(room) < in.bytes.size())
            fail("%zu bytes do not fit a pipe of %ld", in.bytes.size(), room);
        write_all(p[1], in.bytes.data(), in.bytes.size());
        // Without closing the write end the program would wait for more input instead of reaching
        // end of file.
        close(p[1]);
        dup2(p[0], 0);
        close(p[0]);
        break;
    }
    }
    reset_stdin_stream();
}

// Only the pointer table is new; the characters belong to the caller's strings, which must stay
// unchanged in place while it is used. Two arguments give four pointers, the last null, and argc
// 3.
struct argv_copy {
    std::vector<char*> pointers;
    explicit argv_copy(std::vector<std::string>& args)
    {
        static char program[] = "tracksaw";
        pointers.push_back(program);
        for (std::string& a : args)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(pointers.size()) - 1; }
};

}  // namespace

void enter_sandbox(const char* target)
{
    // Later calls do nothing, so the first caller's target names the directory.
    if (box.entered)
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/tracksaw-fuzz-" + target + "-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "mkdtemp %s: %s\n", pattern.c_str(), std::strerror(errno));
        std::abort();
    }
    box.base = pattern;
    box.work = box.base + "/work";
    if (mkdir(box.work.c_str(), 0700) != 0 || chdir(box.work.c_str()) != 0) {
        std::fprintf(stderr, "scratch directory %s: %s\n", box.work.c_str(), std::strerror(errno));
        std::abort();
    }
    box.entered = true;
    std::atexit(remove_sandbox);
    // Listed before the first run, so that files already there are not blamed on the program.
    box.root_entries = folder_files("/");

    box.real_stdout = keep_fd(1);
    box.real_stderr = keep_fd(2);
    box.null_fd = keep_fd(open("/dev/null", O_RDWR | O_CLOEXEC));
    for (const auto& [name, fd] : {std::pair{"/stderr.log", &box.log_fd}, std::pair{"/stdout.log", &box.out_log_fd}}) {
        // Appending: the program's writes land at the end however the log was emptied.
        const int log = open((box.base + name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (log < 0)
            fail("cannot create %s: %s", name, std::strerror(errno));
        *fd = keep_fd(log);
        // Only the high copy stays, leaving the low number free for the program.
        close(log);
    }
    // The weak symbol is null when no sanitizer is linked in.
    if (__sanitizer_set_report_fd != nullptr)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<long>(box.real_stderr)));

    // A write beyond the cap fails with EFBIG instead of killing the process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(file_size_cap);
    // setrlimit refuses a soft limit above the hard one. The limit covers the whole process, so
    // the logs and write_file are capped as well.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur)
        limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);

    // Installed on the first run, after the fuzzer's own handlers, so that
    // the real descriptors are back before it reports.
    struct sigaction action {};
    action.sa_sigaction = on_abort;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, &box.previous_abort);

    dup2(box.null_fd, 0);
    reset_stdin_stream();
}

bool arg_is_confined(const std::string& arg)
{
    // Stricter than path rules need: a plain name such as "a..b" is refused too.
    return arg.find('/') == std::string::npos && arg.find("..") == std::string::npos;
}

void clean_sandbox(const std::vector<std::string>& keep, const std::vector<std::string>& emptied)
{
    // `keep` is not consulted here; it applies to the top level only.
    for (const std::string& folder : emptied)
        remove_entries(box.work + "/" + folder, {});
    remove_entries(box.work, keep);
}

void check_nothing_outside()
{
    const std::vector<std::string> beside = folder_files(box.base);
    // An exact comparison: an additional, missing or renamed entry fails, so the log names here
    // must match those in enter_sandbox.
    if (beside != std::vector<std::string>{"stderr.log", "stdout.log", "work"})
        fail("a file was written beside the scratch directory: %zu entries in %s", beside.size(), box.base.c_str());
    const std::vector<std::string> root = folder_files("/");
    // Only new names count; an entry that has since vanished from the root is ignored.
    for (const std::string& name : root)
        if (std::find(box.root_entries.begin(), box.root_entries.end(), name) == box.root_entries.end())
            fail("a file was written to the root folder: /%s", name.c_str());
}

void write_file(const std::string& name, const std::string& data)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    // The result of fclose matters, as buffered bytes may meet a full disk or the size cap only
    // there.
    if (f == nullptr || std::fwrite(data.data(), 1, data.size(), f) != data.size() ||
        std::fclose(f) != 0)
        fail("cannot write %s", name.c_str());
}

std::string read_file(const std::string& name)
{
    std::string data;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr)
        fail("cannot read %s: %s", name.c_str(), std::strerror(errno));
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, got);
    std::fclose(f);
    return data;
}

std::vector<std::string> list_sandbox(const std::vector<std::string>& keep, const std::vector<std::string>& folders)
{
    std::vector<std::string> names;
    // Relies on the current directory still being the work directory.
    DIR* d = opendir(".");
    if (d == nullptr)
        fail("cannot list the scratch directory: %s", std::strerror(errno));
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (std::find(keep.begin(), keep.end(), name) == keep.end())
            names.push_back(name);
    }
    closedir(d);
    // For a file in a folder, `keep` has to hold the joined name, such as "sub/a"; listing "sub"
    // alone hides just the folder's own entry.
    for (const std::string& folder : folders)
        for (const std::string& name : folder_files(folder))
            if (std::find(keep.begin(), keep.end(), folder + "/" + name) == keep.end())
                names.push_back(folder + "/" + name);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string whole_log(int fd)
{
    std::string text;
    char buffer[65536];
    off_t at = 0;
    ssize_t got = 0;
    // pread takes its own offset, so reading does not disturb the log's file position.
    while ((got = pread(fd, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    return text;
}

}  // namespace

std::string program_stdout()
{
    return whole_log(box.out_log_fd);
}

std::string program_stderr()
{
    return whole_log(box.log_fd);
}

parsed_args parse_args(std::vector<std::string>& args)
{
    argv_copy argv(args);
    parsed_args result;
    {
        const quiet_scope quiet;
        // Caught inside the quiet scope; a rejected command line may leave the settings partly
        // filled, so check `accepted` before using them.
        try {
            parse_options(argv.argc(), argv.pointers.data(), result.settings);
            result.accepted = true;
        } catch (const fatal_exit&) {
            result.accepted = false;
        }
    }
    return result;
}

int run_program(std::vector<std::string>& args, const stdin_source& in)
{
    // 6 only where the sums of the tracks were checked against a rip log.
    // Parsed first: the quiet scope of a parse starts the captured output anew.
    const parsed_args parsed = parse_args(args);
    argv_copy argv(args);
    attach_stdin(in);
    // Measured after standard input is attached, so the descriptors used for that are already
    // closed and do not count as a leak.
    const int free_before = lowest_free_fd();
    int status = -1;
    {
        const quiet_scope quiet;
        status = tracksaw_main(argv.argc(), argv.pointers.data());
    }
    const int free_after = lowest_free_fd();
    // Releases the run's file or pipe.
    dup2(box.null_fd, 0);
    reset_stdin_stream();
    if (free_after != free_before)
        fail("descriptor %d left open by the run (status %d)", free_before, status);
    // The verify status is allowed only if the options were accepted and asked for verification;
    // otherwise the range ends at kind_internal.
    const int highest = parsed.accepted && parsed.settings.verify != nullptr ? kind_verify : kind_internal;
    if (status < 0 || status > highest)
        fail("exit status %d is none of 0 to %d", status, highest);
    static const bool trace = std::getenv("TRACKSAW_FUZZ_TRACE") != nullptr;
    if (trace) {
        std::string line = "run:";
        for (const std::string& a : args)
            line += " '" + a + "'";
        line += " -> status " + std::to_string(status) + ", files:";
        for (const std::string& name : list_sandbox({}))
            line += " " + name;
        line += "\n";
        write_all(box.real_stderr, line.data(), line.size());
    }
    return status;
}

void fail(const char* format, ...)
{
    char text[1024];
    std::va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters; the result is still terminated, which strlen
    // below needs.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    restore_standard_fds();
    // Falls back to 2 when the setup failed before the real stream was saved.
    const int fd = box.real_stderr >= 0 ? box.real_stderr : 2;
    static const char head[] = "tracksaw fuzz check failed: ";
    write_all(fd, head, sizeof head - 1);
    write_all(fd, text, std::strlen(text));
    write_all(fd, "\n", 1);
    std::abort();
}

}  // namespace fuzz
