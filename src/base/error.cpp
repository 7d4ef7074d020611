#include "base/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/run_state.h"

void error_exit(int kind, const char* text, const char* detail)
{
    print_error(kind, text, detail);
    throw fatal_exit{kind};
}

void print_error(int kind, const char* text, const char* detail)
{
    const int err = errno;
    if (text != nullptr)
        std::fprintf(stderr, "tracksaw: error: %s%s", text, detail != nullptr ? detail : "");
    if (kind == kind_stream && err != 0)
        std::fprintf(stderr, " (%s)", std::strerror(err));
    if (text != nullptr || kind == kind_stream)
        std::fputc('\n', stderr);
    if (kind == kind_usage)
        std::fputs("Use -h or -u or --usage for usage, or --help for more help\n", stderr);
    std::fflush(stderr);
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
