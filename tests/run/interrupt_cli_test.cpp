// A run stopped by SIGINT, SIGTERM or SIGHUP while it waits for more input:
// status 128 + N, the line naming the signal and the track, and the open wav
// track whole, its header sized by what was written.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/program_path.h"
#include "support/same_bytes.h"

extern char** environ;

namespace {

constexpr std::size_t sector = 2352;

struct child {
    pid_t pid = -1;
    int feed = -1;  // the write end of the program's standard input
};

// The program in `dir` with `args`, standard input a pipe the test feeds,
// standard output and error into out.txt and err.txt there.
child start(const std::vector<std::string>& args, const std::string& dir)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

// The process is asleep in a read (system call 0): what it was fed is in.
bool waits_in_read(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string call;
    in >> call;
    return call == "0";
}

// Feeds `data`, waits until the program has taken all of it and sleeps in a
// read for more, then sends `signal` and returns the exit status.
int feed_then_signal(child& c, const std::string& data, int signal)
{
    EXPECT_EQ(write(c.feed, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    // Waiting for a state, not for a time: no bound but the test's own timeout.
    int status = 0;
    for (;;) {
        if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
            ADD_FAILURE() << "the program ended before the signal";
            close(c.feed);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        int left = 0;
        ioctl(c.feed, FIONREAD, &left);
        if (left == 0 && waits_in_read(c.pid))
            break;
        usleep(1000);
    }
    kill(c.pid, signal);
    waitpid(c.pid, &status, 0);
    close(c.feed);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

}  // namespace
