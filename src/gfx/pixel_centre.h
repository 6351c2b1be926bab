// gfx/pixel_centre.h: where Direct3D 9 pixel centres land in GL, shared by every vertex stage.
//
// Direct3D 9 puts pixel centres on whole coordinates; GL puts them half a pixel further right
// and down. Every position moves by `vl_raster.x` pixels (half a pixel, or a hair less where
// the driver's fill rule cannot be made top-left; see gfx/fill_rule.h) and has its clip-space
// y multiplied by `vl_raster.y` (-1 where the target is drawn with the other clip origin).
//
// Every vertex program (fixed-function, user and effect programs) includes this GLSL after
// declaring `uniform vec4 vl_viewport` (2/W, 2/H, X, Y of the viewport).
#pragma once

namespace gfx::detail {

inline constexpr const char* pixel_centre_glsl =
    "uniform vec2 vl_raster;\n"
    // Clip-space position of a transformed vertex, moved onto GL's pixel centres.
    "vec4 vl_to_gl_pixel_centres(vec4 p) {\n"
    "  p.xy += p.w * vec2(vl_raster.x * vl_viewport.x, -vl_raster.x * vl_viewport.y);\n"
    "  p.y *= vl_raster.y;\n"
    "  return p;\n"
    "}\n";

}  // namespace gfx::detail
