#include "cli/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "audio/streams.h"
#include "base/error.h"
#include "base/interrupt.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "cli/options.h"
#include "cli/settings_report.h"
#include "cli/validate.h"
#include "run/conversion.h"
#include "run/cut_control.h"
#include "run/layout_state.h"
#include "run/rip_check.h"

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

void choose_msg_stream()
{
    rs.msg_stream = stdout;
    if (!named_output(settings))
        rs.msg_stream = stderr;
    if (settings.quiet)
        rs.msg_stream = open_bit_bucket();
}

}  // namespace

void occupy_closed_std_streams()
{
    // Lowest numbers first: open() returns the lowest free descriptor.
    if (std_fd_closed(0))
        occupy(0, O_WRONLY);
    if (std_fd_closed(1))
        occupy(1, O_RDONLY);
    if (std_fd_closed(2))
        occupy(2, O_RDONLY);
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
    layout = layout_state{};
    rip_check = rip_check_state{};
    try {
        parse_options(argc, argv);
        choose_msg_stream();
        validate_settings();
        print_settings();
        check_messages();
        run_conversion();
    } catch (const fatal_exit& e) {
        if (e.kind > kind_interrupted_base)
            leave_interrupted_track();
        close_all();
        return e.kind;
    } catch (const std::bad_alloc&) {
        print_error(kind_memory, "Could not allocate memory", nullptr);
        close_all();
        return kind_memory;
    }
    // The run has flushed and checked the messages; what is left open (the bit
    // bucket, the input's copy for the kernel when the last track ended before
    // the input) closes as after a failure.
    close_all();
    return 0;
}
