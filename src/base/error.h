#pragma once

/// Thrown by error_exit after the error line is printed; only the entry point
/// catches it, closes the streams and returns `kind` as the status.
struct fatal_exit {
    int kind;
};

/// Exit statuses, also the kinds of error_exit.
enum exit_kind : int {
    kind_info = 1,      // usage, help or version printed
    kind_usage = 2,     // command-line or settings error
    kind_stream = 3,    // stream or file error
    kind_memory = 4,    // memory exhausted
    kind_internal = 5,  // a value no case handles
    kind_verify = 6,    // a track's sums differ from those of the rip log
};

/// Prints "tracksaw: error: TEXTDETAIL" (plus the system text for kind 3) and
/// unwinds to the entry point. Either text may be null.
[[noreturn]] void error_exit(int kind, const char* text, const char* detail);

/// Kind 2 for a fault in what a file holds (a line of a cue sheet, gaps too
/// few for the tracks asked), not in the command line: without the usage
/// hint, which would only mislead.
[[noreturn]] void content_error(const char* text, const char* detail);

/// The lines error_exit prints, without the unwinding: for the entry point,
/// which ends a run that ran out of memory anywhere with kind 4.
void print_error(int kind, const char* text, const char* detail);

/// When a signal came (see base/interrupt): ends the run with status 128 + N
/// and the line "interrupted (signal N) while writing NAME" (without "while
/// writing" when no output is open).
void stop_if_interrupted();

/// One formatted message line (or part of one) on the message stream.
[[gnu::format(printf, 1, 2)]] void msg(const char* format, ...);

/// Messages wait in memory from now on, until release_messages writes them
/// in order: nothing is written before the run's files are checked.
void hold_messages();
void release_messages();

/// Flushes the message stream; a message that could not be written ends the
/// run with "writing messages" and the system's text.
void check_messages();
