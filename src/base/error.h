#pragma once

#include <cstdio>
#include <string>

/// Thrown by error_exit with the error line (and usage hint) it made; only the
/// entry point catches it for good: it writes `lines` where the run's error
/// lines go, closes the streams and returns `kind` as the status.
struct fatal_exit {
    int kind = 0;
    std::string lines;
    /// The signal that stopped the run, or 0: the catcher makes the line, as it
    /// knows what was being written.
    int signal = 0;
    /// The lines are written already (by the conversion, before what it
    /// leaves behind is written out).
    bool written = false;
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

/// Ends the run with "tracksaw: error: TEXTDETAIL" (plus the system text for
/// kind 3, and the usage hint for kind 2), unwinding to the entry point.
/// Either text may be null. A call that a signal cut short ends the run as
/// interrupted instead.
[[noreturn]] void error_exit(int kind, const char* text, const char* detail);

/// Kind 2 for a fault in what a file holds (a line of a cue sheet, gaps too
/// few for the tracks asked), not in the command line: without the usage
/// hint, which would only mislead.
[[noreturn]] void content_error(const char* text, const char* detail);

/// When a signal came (see base/interrupt): ends the run with status 128 + N.
void stop_if_interrupted();

/// The line of a run stopped by signal `signal`: "interrupted (signal N)",
/// then " while writing NAME" when `writing` is not null.
std::string interrupted_lines(int signal, const char* writing);

/// Writes the lines of a fatal error to `to` (none when null) at once.
void write_error_lines(std::FILE* to, const std::string& lines);

/// The lines of kind 4, written at once without a string: for a run that ran
/// out of memory anywhere, when the entry point catches what was thrown.
void write_memory_error(std::FILE* to);
