// platform/process.h: process-wide facts the saver sets once: scheduling priority and the
// handling of the termination signals.
//
// Depends on POSIX. XScreenSaver and session managers end a saver with SIGTERM, a terminal
// user with SIGINT; both only raise a flag that the main loop polls, so every mode ends through
// its normal shutdown. Where the loop cannot poll for a long time (reading a document), a
// signal ends the process at once instead. The flag and that choice are the process's signal
// state.
//
// Threading: install on the main thread before any other thread starts; termination_requested
// may be read from any thread.
#pragma once

namespace platform {

// Lowers the calling process to the lowest normal priority (nice 19), so the saver only uses
// otherwise idle processor time.
void set_idle_priority();

// Installs SIGTERM and SIGINT handlers for its lifetime and restores the previous ones after.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // True once SIGTERM or SIGINT arrived.
    [[nodiscard]] static bool requested();
    // Clears the flag (tests).
    static void reset();
};

// While one lives, SIGTERM or SIGINT (also one that came just before it was made) ends the
// process at once with status 0 instead of raising the flag: for work during which the loop
// cannot look at the flag for a long time and that leaves nothing an orderly shutdown must put
// back. Reading a large document takes a minute on a busy machine, and a host that asked the
// saver to end would otherwise wait that long.
class ExitOnTermination {
public:
    ExitOnTermination();
    ~ExitOnTermination();
    ExitOnTermination(const ExitOnTermination&) = delete;
    ExitOnTermination& operator=(const ExitOnTermination&) = delete;
};

}  // namespace platform
