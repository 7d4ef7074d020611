#pragma once

// SIGINT, SIGTERM and SIGHUP end a run as a failure does, through the
// fatal-error routine, so that the track being written is left readable.

/// Catches the three signals: the handler only notes the first one, and
/// leaves blocked reads and writes interrupted so that the run sees it. A
/// second signal ends the process at once.
void catch_interrupts();

/// The signal that interrupted the run, or 0.
int interrupt_signal();

/// When a signal came: ends the run with status 128 + N and the line
/// "interrupted (signal N) while writing NAME" (without "while writing"
/// when no output is open).
void stop_if_interrupted();

/// Status codes from 128 + 1 on tell an interrupted run.
inline constexpr int kind_interrupted_base = 128;
