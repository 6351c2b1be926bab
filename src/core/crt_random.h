// core/crt_random.h: the process-wide random generator of the scene code.
//
// The camera and the particle families draw their random numbers from one generator with the
// classic C run-time sequence (state = state * 214013 + 2531011, result = bits 16..30 of the
// state, 0 to 32767), never seeded by the program, so a scene plays the same way on every
// run. All units share it; they are advanced one after the other on the render thread.
//
// Depends on nothing. Not thread-safe: the render thread only.
#pragma once

#include <cstdint>

namespace core {

inline constexpr int crt_rand_max = 32767;

// The next value, 0 to 32767.
int crt_rand();

// A value in [a, b] from the next draw: a + draw / 32767 x (b - a).
float crt_uniform(float a, float b);

// Restarts the sequence (the program never does; tests and tools that want a known start do).
void crt_srand(std::uint32_t seed);

// The state now: the sequence continues from here. With crt_skip and CrtReplay a caller can
// pass over a stretch of draws at once and replay only the part of it whose results it keeps.
[[nodiscard]] std::uint32_t crt_state();

// Moves the sequence on by `draws` draws in O(log draws) steps, as if crt_rand() had been called
// that many times.
void crt_skip(std::uint64_t draws);

// While it lives, the generator runs from `state`; the state it had comes back when it ends.
class CrtReplay {
public:
    explicit CrtReplay(std::uint32_t state) : saved_(crt_state()) { crt_srand(state); }
    ~CrtReplay() { crt_srand(saved_); }
    CrtReplay(const CrtReplay&) = delete;
    CrtReplay& operator=(const CrtReplay&) = delete;

private:
    std::uint32_t saved_;
};

}  // namespace core
