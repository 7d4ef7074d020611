#include "base/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/run_state.h"

namespace {

[[noreturn]] void print_and_unwind(int kind, const char* text, const char* detail, bool hint)
{
    const int err = errno;
    if (text != nullptr)
        std::fprintf(stderr, "tracksaw: error: %s%s", text, detail != nullptr ? detail : "");
    if (kind == kind_stream && err != 0)
        std::fprintf(stderr, " (%s)", std::strerror(err));
    if (text != nullptr || kind == kind_stream)
        std::fputc('\n', stderr);
    if (hint)
        std::fputs("Use -h or -u or --usage for usage, or --help for more help\n", stderr);
    std::fflush(stderr);
    throw fatal_exit{kind};
}

}  // namespace

void error_exit(int kind, const char* text, const char* detail)
{
    print_and_unwind(kind, text, detail, kind == kind_usage);
}

void content_error(const char* text, const char* detail)
{
    print_and_unwind(kind_usage, text, detail, false);
}

void msg(const char* format, ...)
{
    if (rs.msg_stream == nullptr)
        return;
    std::va_list args;
    va_start(args, format);
    errno = 0;
    if (std::vfprintf(rs.msg_stream, format, args) < 0 && rs.msg_errno == 0)
        rs.msg_errno = errno != 0 ? errno : EIO;
    va_end(args);
}

void check_messages()
{
    if (rs.msg_stream == nullptr)
        return;
    errno = 0;
    if (std::fflush(rs.msg_stream) != 0 && rs.msg_errno == 0)
        rs.msg_errno = errno != 0 ? errno : EIO;
    if (rs.msg_errno != 0) {
        errno = rs.msg_errno;
        error_exit(kind_stream, "writing messages", nullptr);
    }
}
