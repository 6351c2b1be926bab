// gfx/fill_rule.h: how a target is set up so GL fills triangles by Direct3D 9's top-left rule.
//
// Direct3D 9 puts pixel centres on whole coordinates and gives a pixel whose centre lies exactly
// on an edge to the triangle on that edge's right or below it (the top-left rule). Moving
// positions by exactly half a pixel lines Direct3D's centres up with GL's; GL then breaks such
// ties by its own rule, which drivers choose, and which can follow the clip-control origin. A
// target can be drawn in two equivalent ways: its natural origin (upper left for our own
// targets, lower left for the window), or the other origin with clip-space y negated, which
// gives the same pixels but flips the rasteriser's notion of top and bottom (and of facing).
// probe_fill_rule draws a square whose edges run through pixel centres both ways and keeps the
// way that fills top-left. When neither does, positions move by a hair less than half a pixel
// (1/128 less), so whole-coordinate edges never tie; only geometry nudged by that hair then
// differs from Direct3D.
//
// Depends on libepoxy. Threading: the device's thread, with its context current.
#pragma once

namespace gfx::detail {

enum class FillRule {
    Natural,  // natural origin, exact half-pixel shift
    Flipped,  // other origin with clip-space y negated, exact half-pixel shift
    Shifted,  // natural origin, shift a hair under half a pixel
};

// Probes the draw framebuffer `framebuffer` (0: the window's, whose rows run bottom to top)
// of at least 4 x 4 pixels. Leaves GL state as it found it except the framebuffer bindings,
// program, vertex array and buffer bindings, viewport and clip control, which the caller
// sets again afterwards.
[[nodiscard]] FillRule probe_fill_rule(unsigned framebuffer, bool window);

// Clip-space y sign and position shift (pixels) for a rule.
[[nodiscard]] float fill_rule_y_sign(FillRule rule);
[[nodiscard]] float fill_rule_shift(FillRule rule);

}  // namespace gfx::detail
