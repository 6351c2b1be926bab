// vlx/progress.h: a progress bar for long work, on a terminal only.
//
// Silent for the first second (short work shows nothing) and when stderr is not a terminal
// (scripts and logs get no control characters); then one line on stderr that rewrites itself
// a few times a second, and is cleared when the bar is destroyed.
// Depends on the standard library and POSIX isatty. Single-threaded.
#pragma once

#include <chrono>
#include <string>

namespace vlx {

class Progress {
public:
    // `what` names the work ("vlx render"), `total` its size in `unit`s ("s", "frames").
    Progress(std::string what, double total, std::string unit);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of the total is done.
    void operator()(double done);

private:
    using Clock = std::chrono::steady_clock;
    std::string what_;
    double total_;
    std::string unit_;
    bool shown_;
    bool written_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_ = start_;
};

}  // namespace vlx
