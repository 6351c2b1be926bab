/*
 * Draws a text progress bar on stderr, each call overwriting the line before it. The constructor
 * decides once whether stderr is a terminal; calls that come too early or too close together
 * return without drawing.
 */
#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace vlx {

namespace {
constexpr int bar_width = 30;
}

Progress::Progress(std::string what, double total, std::string unit)
    : what_(std::move(what)), total_(total), unit_(std::move(unit)), shown_(::isatty(STDERR_FILENO) != 0)
{
}

Progress::~Progress()
{
    // Returns to the line start and erases it, only if a bar was drawn.
    if (written_) std::fputs("\r\033[K", stderr);
}

void Progress::operator()(double done)
{
    if (!shown_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const double share = total_ > 0 ? std::clamp(done / total_, 0.0, 1.0) : 1.0;
    // Rounds down: a share of 0.99 fills 29 of 30 cells, so the bar is full only at 1.
    const int filled = static_cast<int>(share * bar_width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(bar_width - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3.0f%%  %.1f of %.1f %s", what_.c_str(), bar.c_str(), share * 100.0, done, total_, unit_.c_str());
    std::fflush(stderr);
    written_ = true;
}

}  // namespace vlx
