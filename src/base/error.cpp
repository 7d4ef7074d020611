/*
 * Turns failures into a thrown fatal_exit that carries its finished text, so the stack unwinds
 * before the catcher prints anything. error_exit and content_error first let a noted signal take
 * over, then build their lines. The two writers at the end only print and flush, and skip a null
 * stream.
 */
#include "base/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/interrupt.h"

namespace {

constexpr const char* usage_hint = "Use -h or -u or --usage for usage, or --help for more help\n";

std::string error_lines(int kind, const char* text, const char* detail, bool hint)
{
    // Saved first, because the string work below may allocate and change errno.
    const int err = errno;
    std::string lines;
    if (text != nullptr) {
        lines += "tracksaw: error: ";
        lines += text;
        if (detail != nullptr)
            lines += detail;
    }
    // With ENOENT, "opening file " and "a.wav" give "tracksaw: error: opening file a.wav (No such
    // file or directory)".
    if (kind == kind_stream && err != 0) {
        lines += " (";
        lines += std::strerror(err);
        lines += ")";
    }
    if (text != nullptr || kind == kind_stream)
        lines += '\n';
    if (hint)
        lines += usage_hint;
    return lines;
}

// A call the signal cut short is no fault of its own.
void stop_if_cut_short(int kind)
{
    // When no signal was noted the call returns, and the EINTR is reported as an ordinary error.
    if (errno == EINTR && kind < kind_interrupted_base)
        stop_if_interrupted();
}

}  // namespace

void error_exit(int kind, const char* text, const char* detail)
{
    stop_if_cut_short(kind);
    throw fatal_exit{kind, error_lines(kind, text, detail, kind == kind_usage)};
}

void content_error(const char* text, const char* detail)
{
    stop_if_cut_short(kind_usage);
    throw fatal_exit{kind_usage, error_lines(kind_usage, text, detail, false)};
}

void stop_if_interrupted()
{
    const int n = interrupt_signal();
    // SIGINT, number 2, gives status 130.
    if (n != 0)
        throw fatal_exit{kind_interrupted_base + n, {}, n};
}

std::string interrupted_lines(int signal, const char* writing)
{
    std::string text = "interrupted (signal " + std::to_string(signal) + ")";
    if (writing != nullptr)
        text += std::string(" while writing ") + writing;
    errno = 0;
    return error_lines(kind_interrupted_base + signal, text.c_str(), nullptr, false);
}

void write_error_lines(std::FILE* to, const std::string& lines)
{
    if (to == nullptr)
        return;
    std::fputs(lines.c_str(), to);
    std::fflush(to);
}

void write_memory_error(std::FILE* to)
{
    if (to == nullptr)
        return;
    std::fputs("tracksaw: error: Could not allocate memory\n", to);
    std::fflush(to);
}
