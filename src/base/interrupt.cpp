#include "base/interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;

// Only what is safe in a handler: the loop and the interrupted calls do the rest.
void note(int signal_number)
{
    if (caught == 0)
        caught = signal_number;
}

}  // namespace

void catch_interrupts()
{
    caught = 0;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting on a pipe returns, and the run stops.
    action.sa_flags = SA_RESETHAND;
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

int interrupt_signal()
{
    return caught;
}

signals_blocked::signals_blocked()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
}

signals_blocked::~signals_blocked()
{
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}
