#include "cli/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "audio/streams.h"
#include "base/error.h"
#include "base/messages.h"
#include "base/settings.h"
#include "cli/options.h"
#include "cli/settings_report.h"
#include "cli/validate.h"
#include "run/conversion.h"
#include "run/run_context.h"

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

void choose_msg_stream(run_context& ctx)
{
    const settings_record& s = ctx.settings;
    ctx.msgs.stream = stdout;
    if (!named_output(s))
        ctx.msgs.stream = stderr;
    if (s.quiet)
        ctx.msgs.stream = open_bit_bucket();
}

// What any run leaves open when it ends, well or not.
void close_run(run_context& ctx)
{
    release_blocks();
    close_messages(ctx.msgs);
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
    run_context ctx;
    try {
        parse_options(argc, argv, ctx.settings);
        choose_msg_stream(ctx);
        validate_settings(ctx);
        print_settings(ctx);
        check_messages(ctx.msgs);
        run_conversion(ctx);
    } catch (const fatal_exit& e) {
        if (!e.written)
            write_error_lines(ctx.errors, e.signal != 0 ? interrupted_lines(e.signal, nullptr) : e.lines);
        close_run(ctx);
        return e.kind;
    } catch (const std::bad_alloc&) {
        write_memory_error(ctx.errors);
        close_run(ctx);
        return kind_memory;
    }
    // The run has flushed and checked the messages; what is left open (the bit
    // bucket, the input's copy for the kernel when the last track ended before
    // the input) closes as after a failure.
    close_run(ctx);
    return 0;
}
