// A run stopped by SIGINT, SIGTERM or SIGHUP while it waits for more input:
// status 128 + N, the line naming the signal and the track, and the open wav
// track whole, its header sized by what was written. FLAC tracks encoded in
// jobs: the ones before the named track are whole, as with one job.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/flac_files.h"
#include "support/program_path.h"
#include "support/random_source.h"
#include "support/same_bytes.h"

extern char** environ;

namespace {

constexpr std::size_t sector = 2352;

struct child {
    pid_t pid = -1;
    int feed = -1;  // the write end of the program's standard input
};

// The program in `dir` with `args`, standard input a pipe the test feeds,
// standard output and error into out.txt and err.txt there, or both into
// out.txt in the order written.
child start(const std::vector<std::string>& args, const std::string& dir, bool one_stream = false)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (one_stream)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = {const_cast<char*>(TRACKSAW_BINARY)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    child c;
    EXPECT_EQ(posix_spawn(&c.pid, TRACKSAW_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    c.feed = fds[1];
    return c;
}

// The process's main thread is asleep in system call `number`.
bool sleeps_in(pid_t pid, const char* number)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string call;
    in >> call;
    return call == number;
}

// Asleep in a read (system call 0): what it was fed is in.
bool waits_in_read(pid_t pid)
{
    return sleeps_in(pid, "0");
}

int exit_status(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Feeds `data` and waits until the program has taken all of it and sleeps
// in a read for more; false, with its status, when it ended first.
bool feed_until_waiting(child& c, const std::string& data, int& status)
{
    EXPECT_EQ(write(c.feed, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    // Waiting for a state, not for a time: no bound but the test's own timeout.
    for (;;) {
        int raw = 0;
        if (waitpid(c.pid, &raw, WNOHANG) == c.pid) {
            ADD_FAILURE() << "the program ended before the signal";
            close(c.feed);
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return false;
        }
        int left = 0;
        ioctl(c.feed, FIONREAD, &left);
        if (left == 0 && waits_in_read(c.pid))
            return true;
        usleep(1000);
    }
}

// Feeds `data`, waits until the program has taken all of it and sleeps in a
// read for more, then sends `signal` and returns the exit status.
int feed_then_signal(child& c, const std::string& data, int signal)
{
    int status = 0;
    if (!feed_until_waiting(c, data, status))
        return status;
    kill(c.pid, signal);
    waitpid(c.pid, &status, 0);
    close(c.feed);
    return exit_status(status);
}

TEST(Interrupted, OpenWavTrackIsCompletedWithWhatWasWritten)
{
    const std::string data = sectors_le(60);  // within one block of the reader
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const scratch_dir dir;
        // Track 1 is closed at sector 20; track 2 is open when the signal comes.
        child c = start({"--inraw", "-i", "--towav", "-w", "t", "--cut", "0", "20", "0"}, dir.path());
        EXPECT_EQ(feed_then_signal(c, data, signal), 128 + signal);
        EXPECT_EQ(read_file(dir.file("err.txt")),
                  "tracksaw: error: interrupted (signal " + std::to_string(signal) + ") while writing t.02\n");
        EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), wav_file(data.substr(0, 20 * sector))));
        EXPECT_TRUE(same_bytes(read_file(dir.file("t.02")), wav_file(data.substr(20 * sector))));
        if (!have_program("sox"))
            continue;
        std::string samples;
        ASSERT_EQ(run_shell("cd '" + dir.path() + "' && sox -t wav t.02 -t raw -", &samples), 0);
        EXPECT_TRUE(same_bytes(samples, data.substr(20 * sector)));
    }
}

// Without an open track the line names none; a cdr track needs nothing
// completed.
TEST(Interrupted, BeforeAnyTrackAndOnCdr)
{
    const scratch_dir dir;
    child c = start({"--inraw", "-i", "-w", "t", "--cut", "100", "0"}, dir.path());
    EXPECT_EQ(feed_then_signal(c, sectors_le(10), SIGTERM), 128 + SIGTERM);
    EXPECT_EQ(read_file(dir.file("err.txt")), "tracksaw: error: interrupted (signal 15)\n");
    EXPECT_FALSE(file_exists(dir.file("t.01")));

    const std::string data = sectors_le(7);
    child d = start({"--inraw", "-i", "-w", "u"}, dir.path());
    EXPECT_EQ(feed_then_signal(d, data, SIGINT), 128 + SIGINT);
    EXPECT_EQ(read_file(dir.file("err.txt")), "tracksaw: error: interrupted (signal 2) while writing u.01\n");
    EXPECT_TRUE(same_bytes(read_file(dir.file("u.01")), swap_bytes(data)));
}

// The sums' thread takes no signal from the run and ends with it.
TEST(Interrupted, WithChecksumsToo)
{
    const scratch_dir dir;
    const std::string data = sectors_le(30);
    child c = start({"--inraw", "-i", "--checksums", "-w", "t", "--cut", "0", "10", "0"}, dir.path());
    EXPECT_EQ(feed_then_signal(c, data, SIGINT), 128 + SIGINT);
    EXPECT_EQ(read_file(dir.file("err.txt")), "tracksaw: error: interrupted (signal 2) while writing t.02\n");
    EXPECT_TRUE(same_bytes(read_file(dir.file("t.02")), swap_bytes(data.substr(10 * sector))));
    EXPECT_NE(read_file(dir.file("out.txt")).find("Checksums:         CRC "), std::string::npos);
}

// Noise, which FLAC cannot make smaller.
std::string noise_sectors(std::size_t sectors)
{
    random_source r{7};
    std::string bytes(sectors * sector, '\0');
    for (char& b : bytes)
        b = static_cast<char>(r.next() & 0xff);
    return bytes;
}

// The samples a FLAC file decodes to, little endian; empty where flac -t fails.
std::string flac_samples(const std::string& file)
{
    if (run_shell("flac -s -t '" + file + "' 2>/dev/null") != 0)
        return {};
    std::string raw;
    run_shell("flac -s -d -c --force-raw-format --endian=little --sign=signed '" + file + "' 2>/dev/null", &raw);
    return raw;
}

long total_samples(const std::string& file)
{
    std::string total;
    run_shell("metaflac --show-total-samples '" + file + "'", &total);
    return std::stol("0" + total);
}

// The first track's file is a FIFO the test reads only after the signal (or
// the failure), so its job is held up and the tracks after it wait in their
// queues, handed over whole: they are completed all the same, and their text
// comes before the line. Track 5 is open when the run stops: its "Opening"
// line comes last before the line, as a wav track's would.
TEST(Interrupted, FlacTracksHandedToTheirJobsWholeAreCompleted)
{
    NEED_FLAC_TOOLS();
    const std::vector<std::string> cuts = {"--cut", "0", "200", "250", "300", "350", "500"};
    const std::string data = noise_sectors(380);
    const auto slice = [&](std::size_t from, std::size_t to) {
        return data.substr(from * sector, (std::min(to, std::size_t{380}) - from) * sector);
    };
    const std::vector<std::string> whole = {slice(200, 250), slice(250, 300), slice(300, 350)};
    struct run_case {
        const char* name;
        bool interrupted;  // else track 5's file can not be opened or written
        const char* track5;  // what stands where track 5 goes: nothing, a folder, a full device
        int status;
        std::string line;
    };
    const std::vector<run_case> cases = {
        {"interrupted", true, "", 128 + SIGINT, "tracksaw: error: interrupted (signal 2) while writing t05.flac\n"},
        {"track 5 not opened", false, "folder", 3, "tracksaw: error: opening file t05.flac (Is a directory)\n"},
        {"track 5 not written", false, "full", 3, "tracksaw: error: writing  (No space left on device)\n"},
    };
    for (const run_case& rc : cases) {
        SCOPED_TRACE(rc.name);
        const scratch_dir dir;
        ASSERT_EQ(mkfifo(dir.file("t01.flac").c_str(), 0644), 0);
        if (std::string(rc.track5) == "folder") {
            ASSERT_EQ(mkdir(dir.file("t05.flac").c_str(), 0755), 0);
        }
        if (std::string(rc.track5) == "full") {
            ASSERT_EQ(symlink("/dev/full", dir.file("t05.flac").c_str()), 0);
        }
        // Open for reading first, so that the program's open does not wait.
        const int fifo = open(dir.file("t01.flac").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifo, 0);
        fcntl(fifo, F_SETFL, fcntl(fifo, F_GETFL) & ~O_NONBLOCK);
        std::vector<std::string> args = {"--inraw", "-i", "--toflac", "--jobs", "1", "--name", "t%n.flac"};
        args.insert(args.end(), cuts.begin(), cuts.end());
        child c = start(args, dir.path(), true);
        int status = 0;
        bool ended = false;
        if (rc.interrupted) {
            if (!feed_until_waiting(c, data, status)) {
                close(fifo);
                continue;
            }
            kill(c.pid, SIGINT);
        } else {
            const std::string fed = data.substr(0, 352 * sector);
            EXPECT_EQ(write(c.feed, fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
            close(c.feed);
            c.feed = -1;
            // Until the run, stopped at or after track 5, waits for its jobs (in a
            // futex, system call 202): a state, not a time.
            while (!sleeps_in(c.pid, "202") && !ended) {
                ended = waitpid(c.pid, &status, WNOHANG) == c.pid;
                usleep(1000);
            }
        }
        std::string first;
        char buffer[65536];
        for (ssize_t n = 0; (n = read(fifo, buffer, sizeof buffer)) > 0;)
            first.append(buffer, static_cast<std::size_t>(n));
        close(fifo);
        if (!ended)
            waitpid(c.pid, &status, 0);
        if (c.feed >= 0)
            close(c.feed);
        EXPECT_EQ(exit_status(status), rc.status);

        write_file(dir.file("first.flac"), first);
        EXPECT_TRUE(same_bytes(flac_samples(dir.file("first.flac")), slice(0, 200)));
        for (std::size_t k = 0; k < whole.size(); ++k) {
            const std::string file = dir.file("t0" + std::to_string(k + 2) + ".flac");
            SCOPED_TRACE(file);
            EXPECT_TRUE(same_bytes(flac_samples(file), whole[k]));
            EXPECT_EQ(total_samples(file), 50 * 588);
        }
        // Every track's text, in order, then the line, last.
        const std::string out = read_file(dir.file("out.txt"));
        std::size_t at = 0;
        for (const char* file : {"t01.flac", "t02.flac", "t03.flac", "t04.flac"}) {
            at = out.find(std::string(" -> ") + file + "\n", at);
            EXPECT_NE(at, std::string::npos) << file << "\n" << out;
        }
        const std::size_t line = out.find("tracksaw: error: ");
        ASSERT_NE(line, std::string::npos) << out;
        EXPECT_GT(line, at) << out;
        EXPECT_EQ(out.substr(line), rc.line);
        const std::string t05 = "-\nOpening file(w):   t05.flac\n";
        EXPECT_EQ(out.substr(line - std::min(line, t05.size()), t05.size()), t05) << out;
        if (rc.interrupted) {
            // The open track holds what the loop wrote to it, as a wav track would.
            EXPECT_TRUE(same_bytes(flac_samples(dir.file("t05.flac")), slice(350, 380)));
            EXPECT_EQ(total_samples(dir.file("t05.flac")), 30 * 588);
        }
        EXPECT_FALSE(file_exists(dir.file("t06.flac")));
    }
}

}  // namespace
