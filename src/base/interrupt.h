#pragma once

#include <signal.h>

// SIGINT, SIGTERM and SIGHUP end a run as a failure does, through the
// fatal-error routine, so that the track being written is left readable.

/// Catches the three signals: the handler only notes the first one, and
/// leaves blocked reads and writes interrupted so that the run sees it. A
/// second signal ends the process at once.
void catch_interrupts();

/// The signal that interrupted the run, or 0.
int interrupt_signal();

/// Every signal blocked in the calling thread while it lives: threads
/// started meanwhile keep the mask, so that a signal interrupts the run's
/// own reads and writes, never a helper thread's.
class signals_blocked {
public:
    signals_blocked();
    ~signals_blocked();
    signals_blocked(const signals_blocked&) = delete;
    signals_blocked& operator=(const signals_blocked&) = delete;

private:
    sigset_t before_;
};

/// Status codes from 128 + 1 on tell an interrupted run.
inline constexpr int kind_interrupted_base = 128;
