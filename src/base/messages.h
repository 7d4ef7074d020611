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
    /// The width of a line shown in place on a terminal (the run's progress),
    /// which the next message erases first; 0 for none.
    std::size_t line_shown = 0;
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

/// Shows `text` as the line in place (without a line end), over the one
/// shown before; a terminal shows it at once.
void show_line(messages& m, const std::string& text);
/// Erases the line in place, if one is shown.
void erase_line(messages& m);

/// Closes the null device the messages went to, if they did; ignores errors.
void close_messages(messages& m);
