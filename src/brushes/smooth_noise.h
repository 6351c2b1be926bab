// brushes/smooth_noise.h: one-dimensional smooth value noise, the flicker of lights and the
// drift of motion brushes.
//
// smooth_noise(x, L, p, n) sums n octaves: octave i is value noise at 2^i x / L weighted by
// p^i. Value noise blends, with a cosine curve, between pseudo-random values in -1..1 at whole
// numbers; the values come from a fixed integer hash (32-bit wrapping arithmetic), so the same
// x always gives the same noise on every machine and every run.
// Depends on nothing. Pure functions: any thread; no allocation.
#pragma once

namespace brushes {

[[nodiscard]] float smooth_noise(float x, float wavelength, float persistence, int octaves);

}  // namespace brushes
