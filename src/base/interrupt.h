#pragma once

// SIGINT, SIGTERM and SIGHUP end a run as a failure does, through the
// fatal-error routine, so that the track being written is left readable.

/// Catches the three signals: the handler only notes the first one, and
/// leaves blocked reads and writes interrupted so that the run sees it. A
/// second signal ends the process at once.
void catch_interrupts();

/// The signal that interrupted the run, or 0.
int interrupt_signal();

/// Status codes from 128 + 1 on tell an interrupted run.
inline constexpr int kind_interrupted_base = 128;
