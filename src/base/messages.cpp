/*
 * Formats messages and either writes them to the record's stream or collects them until release. A
 * failed write does not end the run at once: the first error number stays in the record until
 * check_messages flushes and raises it.
 */
#include "base/messages.h"

#include <cerrno>
#include <cstdarg>

#include "base/error.h"

namespace {

bool owned(const messages& m)
{
    return m.stream != nullptr && m.stream != stdout && m.stream != stderr;
}

}  // namespace

void msg(messages& m, const char* format, ...)
{
    if (m.stream == nullptr)
        return;
    std::va_list args;
    va_start(args, format);
    if (m.holding) {
        std::va_list again;
        va_copy(again, args);
        // Measures the text first, on the copy, because a va_list is spent by one pass.
        const int n = std::vsnprintf(nullptr, 0, format, again);
        va_end(again);
        if (n > 0) {
            const std::size_t at = m.held.size();
            // "abc" grows the string by 4: vsnprintf also writes a terminating zero, which
            // pop_back removes.
            m.held.resize(at + static_cast<std::size_t>(n) + 1);
            std::vsnprintf(m.held.data() + at, static_cast<std::size_t>(n) + 1, format, args);
            m.held.pop_back();
        }
        va_end(args);
        return;
    }
    errno = 0;
    if (std::vfprintf(m.stream, format, args) < 0 && m.failure == 0)
        m.failure = errno != 0 ? errno : EIO;
    va_end(args);
}

void hold_messages(messages& m)
{
    m.holding = true;
}

void release_messages(messages& m)
{
    // Cleared before the call below, or msg would append the held text again instead of writing
    // it.
    m.holding = false;
    if (!m.held.empty())
        msg(m, "%s", m.held.c_str());
    m.held.clear();
}

void check_messages(messages& m)
{
    if (m.stream == nullptr)
        return;
    errno = 0;
    if (std::fflush(m.stream) != 0 && m.failure == 0)
        m.failure = errno != 0 ? errno : EIO;
    if (m.failure != 0) {
        errno = m.failure;
        error_exit(kind_stream, "writing messages", nullptr);
    }
}

void redirect_messages(messages& m, std::FILE* stream)
{
    close_messages(m);
    m.stream = stream;
}

void close_messages(messages& m)
{
    if (owned(m))
        std::fclose(m.stream);
    m.stream = nullptr;
}
