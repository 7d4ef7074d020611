#pragma once

// The message stream: progress lines, warnings, the settings report and the
// statistics, as one record the run owns and passes to whoever writes them.

#include <cstdio>
#include <string>

struct messages {
    /// Standard output, standard error, the null device under --quiet, or
    /// null for none.
    std::FILE* stream = nullptr;
    /// The first failure writing a message.
    int failure = 0;
    /// Messages wait in `held` until release_messages writes them in order.
    bool holding = false;
    std::string held;
};

/// One formatted message line (or part of one).
[[gnu::format(printf, 2, 3)]] void msg(messages& m, const char* format, ...);

/// Nothing is written from now on until release_messages: not before the
/// run's files are checked.
void hold_messages(messages& m);
void release_messages(messages& m);

/// Flushes the stream; a message that could not be written ends the run with
/// "writing messages" and the system's text.
void check_messages(messages& m);

/// Points the messages at `stream`, closing the null device they went to.
void redirect_messages(messages& m, std::FILE* stream);

/// Closes the null device the messages went to, if they did; ignores errors.
void close_messages(messages& m);
