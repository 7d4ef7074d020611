#include "base/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/interrupt.h"
#include "base/run_state.h"

namespace {

void print_lines(int kind, const char* text, const char* detail, bool hint)
{
    const int err = errno;
    std::FILE* const to = rs.error_stream;
    if (to == nullptr)
        return;
    if (text != nullptr)
        std::fprintf(to, "tracksaw: error: %s%s", text, detail != nullptr ? detail : "");
    if (kind == kind_stream && err != 0)
        std::fprintf(to, " (%s)", std::strerror(err));
    if (text != nullptr || kind == kind_stream)
        std::fputc('\n', to);
    if (hint)
        std::fputs("Use -h or -u or --usage for usage, or --help for more help\n", to);
    std::fflush(to);
}

// A call the signal cut short is no fault of its own.
void stop_if_cut_short(int kind)
{
    if (errno == EINTR && kind < kind_interrupted_base)
        stop_if_interrupted();
}

}  // namespace

void error_exit(int kind, const char* text, const char* detail)
{
    stop_if_cut_short(kind);
    print_lines(kind, text, detail, kind == kind_usage);
    throw fatal_exit{kind};
}

void content_error(const char* text, const char* detail)
{
    stop_if_cut_short(kind_usage);
    print_lines(kind_usage, text, detail, false);
    throw fatal_exit{kind_usage};
}

void print_error(int kind, const char* text, const char* detail)
{
    print_lines(kind, text, detail, kind == kind_usage);
}

void stop_if_interrupted()
{
    const int n = interrupt_signal();
    if (n == 0)
        return;
    std::string text = "interrupted (signal " + std::to_string(n) + ")";
    if (rs.out_open)
        text += " while writing " + (rs.out_named ? rs.out_name : std::string("(stdout)"));
    error_exit(kind_interrupted_base + n, text.c_str(), nullptr);
}

void msg(const char* format, ...)
{
    if (rs.msg_stream == nullptr)
        return;
    std::va_list args;
    va_start(args, format);
    if (rs.holding_messages) {
        std::va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, again);
        va_end(again);
        if (n > 0) {
            const std::size_t at = rs.held_messages.size();
            rs.held_messages.resize(at + static_cast<std::size_t>(n) + 1);
            std::vsnprintf(rs.held_messages.data() + at, static_cast<std::size_t>(n) + 1, format, args);
            rs.held_messages.pop_back();
        }
        va_end(args);
        return;
    }
    errno = 0;
    if (std::vfprintf(rs.msg_stream, format, args) < 0 && rs.msg_errno == 0)
        rs.msg_errno = errno != 0 ? errno : EIO;
    va_end(args);
}

void hold_messages()
{
    rs.holding_messages = true;
}

void release_messages()
{
    rs.holding_messages = false;
    if (!rs.held_messages.empty())
        msg("%s", rs.held_messages.c_str());
    rs.held_messages.clear();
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
