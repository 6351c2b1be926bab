// platform/thread_priority.h: lets a helper thread yield the processor to the rest of the process.
//
// A thread that does work ahead of need (decoding the next slide's pictures) competes for the
// cores with the threads that draw the frame on screen; where the GL renderer draws in
// software, those are busy most of every frame, and a decode that takes its equal share of the
// processor makes the frames it overlaps late. Lowered, the helper runs in what the drawing
// leaves over and still progresses when the drawing never pauses.
// Depends on the C library. Threading: affects the calling thread only.
#pragma once

namespace platform {

// Lowers the calling thread's scheduling priority well below the process's (nice +10, at most
// the lowest there is). Nothing where the system has no per-thread priority.
void lower_this_thread_priority() noexcept;

}  // namespace platform
