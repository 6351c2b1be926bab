// gfx/pixel_centre.h: where Direct3D 9 pixel centres land in GL, shared by every vertex stage.
//
// Direct3D 9 puts pixel centres on whole coordinates; GL puts them half a pixel further right
// and down. Moving every position by half a pixel lines the two up, but then an edge on a whole
// coordinate runs exactly through a row of GL pixel centres, and GL breaks that tie by its own
// fill convention, which in a top-left-origin target takes the bottom row instead of the top
// one. Moving by a hair less than half a pixel (1/128, coarser than any rasteriser's sub-pixel
// grid, far finer than anything visible) leaves no ties, so whole-coordinate edges follow the
// Direct3D 9 top-left rule on every driver.
//
// Every vertex program (fixed-function, user and effect programs) includes this GLSL after
// declaring `uniform vec4 vl_viewport` (2/W, 2/H, X, Y of the viewport).
#pragma once

namespace gfx::detail {

inline constexpr const char* pixel_centre_glsl =
    "const float vl_pixel_shift = 0.5 - 1.0 / 128.0;\n"
    // Clip-space position of a transformed vertex, moved onto GL's pixel centres.
    "vec4 vl_to_gl_pixel_centres(vec4 p) {\n"
    "  p.xy += p.w * vec2(vl_pixel_shift * vl_viewport.x, -vl_pixel_shift * vl_viewport.y);\n"
    "  return p;\n"
    "}\n";

}  // namespace gfx::detail
