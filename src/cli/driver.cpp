#include "cli/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/streams.h"
#include "cli/error.h"
#include "cli/options.h"
#include "cli/settings.h"
#include "cli/settings_report.h"
#include "cli/validate.h"
#include "run/conversion.h"
#include "run/run_state.h"

int host_is_little()
{
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1 ? 1 : 0;
}

namespace {

bool std_fd_closed(int fd)
{
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// A descriptor that refuses the direction its stream is used in, so audio
// meant for a closed standard stream fails instead of vanishing.
void occupy(int fd, int flags)
{
    const int got = open("/dev/null", flags);
    if (got >= 0 && got != fd) {
        dup2(got, fd);
        close(got);
    }
}

}  // namespace

void occupy_closed_std_streams()
{
    // Lowest numbers first: open() returns the lowest free descriptor.
    if (std_fd_closed(0)) {
        std_streams.stdin_closed = true;
        occupy(0, O_WRONLY);
    }
    if (std_fd_closed(1)) {
        std_streams.stdout_closed = true;
        occupy(1, O_RDONLY);
    }
    if (std_fd_closed(2)) {
        std_streams.stderr_closed = true;
        occupy(2, O_RDONLY);
    }
}

void choose_msg_stream()
{
    rs.msg_stream = stdout;
    if (settings.outfile == nullptr)
        rs.msg_stream = stderr;
    if (settings.quiet)
        rs.msg_stream = open_bit_bucket();
}

int tracksaw_main(int argc, char** argv)
{
    static bool std_buffers_set = false;
    if (!std_buffers_set) {
        // Before any other use of the streams, as setvbuf requires.
        give_input_buffer(stdin);
        give_output_buffer(stdout);
        std_buffers_set = true;
    }
    settings = default_settings;
    rs = run_state{};
    try {
        parse_options(argc, argv);
        choose_msg_stream();
        validate_settings();
        print_settings();
        run_conversion();
    } catch (const fatal_exit& e) {
        return e.kind;
    }
    // Standard output may have been closed by the run (audio went there);
    // it only needs a flush when it carried the messages.
    if (rs.msg_stream == stdout)
        std::fflush(stdout);
    else if (rs.msg_stream != nullptr && rs.msg_stream != stderr)
        std::fclose(rs.msg_stream);
    rs.msg_stream = nullptr;
    return 0;
}
