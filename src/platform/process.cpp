/*
 * Turns SIGTERM and SIGINT into a flag for ordinary code to poll, or into an immediate exit while
 * an ExitOnTermination lives. The handler works on two globals, and the signal actions it
 * displaced wait in two more until the destructor puts them back.
 */
#include "platform/process.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t g_termination_requested = 0;
volatile std::sig_atomic_t g_exit_at_once = 0;
struct sigaction g_previous_term {};
struct sigaction g_previous_int {};

extern "C" void on_termination_signal(int)
{
    if (g_exit_at_once != 0) _exit(0);  // async-signal-safe, unlike exit()
    g_termination_requested = 1;
}

}  // namespace

void set_idle_priority() { setpriority(PRIO_PROCESS, 0, 19); }

TerminationSignals::TerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking call returns and the loop looks at the flag
    sigaction(SIGTERM, &action, &g_previous_term);
    sigaction(SIGINT, &action, &g_previous_int);
}

TerminationSignals::~TerminationSignals()
{
    sigaction(SIGTERM, &g_previous_term, nullptr);
    sigaction(SIGINT, &g_previous_int, nullptr);
}

bool TerminationSignals::requested() { return g_termination_requested != 0; }

void TerminationSignals::reset() { g_termination_requested = 0; }

ExitOnTermination::ExitOnTermination()
{
    // Set before the flag is tested: a signal arriving earlier is caught by the test, and one
    // arriving later exits in the handler. The reverse order would leave a gap.
    g_exit_at_once = 1;
    if (g_termination_requested != 0) _exit(0);
}

ExitOnTermination::~ExitOnTermination() { g_exit_at_once = 0; }

}  // namespace platform
