// gfx/gl_state.h: the device's copy of what GL has been told, so unchanged state is not sent.
//
// Internal to the device core. Every value the draw path sets on GL (capabilities, blend,
// depth, stencil per face, rasteriser, viewport and scissor boxes, clip origin, clear values,
// bindings) has one slot here. `update` stores a value and says whether GL must hear of it;
// `invalidate` forgets everything at once (after a context change, a reset, or GL names that
// may have been reused), so the next draw sends every state again.
//
// Does not call GL itself. Depends on nothing but the standard library.
// Threading: the device's thread.
#pragma once

#include <array>
#include <cstdint>

namespace gfx::detail {

struct GlState {
    static constexpr std::uint32_t unknown = 0xFFFFFFFFu;

    // Capabilities switched with glEnable / glDisable.
    enum Capability : std::uint32_t { blending, depth_testing, culling, stencil_testing, scissoring, capability_count };

    std::array<std::uint32_t, capability_count> enabled{};  // 0, 1 or unknown
    std::array<std::uint32_t, 4> blend_func{};              // src, dst, src alpha, dst alpha (GLenums)
    std::array<std::uint32_t, 2> blend_equation{};          // colour, alpha
    std::uint32_t blend_color = unknown;                    // 0xAARRGGBB
    std::uint32_t depth_func = unknown;
    std::uint32_t depth_mask = unknown;
    std::uint32_t cull_face = unknown;
    std::uint32_t polygon_mode = unknown;
    std::uint32_t color_mask = unknown;                          // bits: 1 red, 2 green, 4 blue, 8 alpha
    std::array<std::array<std::uint32_t, 3>, 2> stencil_func{};  // [front, back]: func, ref, mask
    std::array<std::array<std::uint32_t, 3>, 2> stencil_op{};    // [front, back]: fail, z fail, pass
    std::uint32_t stencil_write_mask = unknown;
    std::array<std::int32_t, 4> viewport{};      // GL window coordinates
    std::array<std::uint32_t, 2> depth_range{};  // float bits of near, far
    std::array<std::int32_t, 4> scissor{};       // GL window coordinates
    std::uint32_t clip_origin = unknown;         // GL_UPPER_LEFT or GL_LOWER_LEFT
    std::uint32_t front_face = unknown;          // GL_CCW or GL_CW
    std::uint32_t clear_color = unknown;         // 0xAARRGGBB
    std::uint32_t clear_depth = unknown;         // float bits
    std::uint32_t clear_stencil = unknown;

    std::uint32_t draw_framebuffer = unknown;  // 0: the window's own
    std::uint32_t color_attachment = unknown;  // GL name on the device's framebuffer
    std::uint32_t color_level = unknown;
    std::uint32_t depth_attachment = unknown;
    std::uint32_t program = unknown;
    std::uint32_t active_unit = unknown;
    std::array<std::uint32_t, 8> textures{};
    std::uint32_t element_buffer = unknown;
    std::uint32_t vertex_buffer = unknown;
    std::uint32_t vertex_offset = unknown;
    std::uint32_t vertex_stride = unknown;
    std::uint32_t vertex_fvf = unknown;
    std::uint32_t missing_diffuse = unknown;  // a diffuse colour the layout lacks reads 1 white, 0 zero

    GlState() { invalidate(); }

    // Forgets every value; the next use of each sends it to GL.
    void invalidate()
    {
        enabled.fill(unknown);
        blend_func.fill(unknown);
        blend_equation.fill(unknown);
        for (auto& f : stencil_func) f.fill(unknown);
        for (auto& o : stencil_op) o.fill(unknown);
        viewport.fill(-1);
        depth_range.fill(unknown);
        scissor.fill(-1);
        textures.fill(unknown);
        blend_color = depth_func = depth_mask = cull_face = polygon_mode = color_mask = unknown;
        stencil_write_mask = clip_origin = front_face = clear_color = clear_depth = clear_stencil = unknown;
        draw_framebuffer = color_attachment = color_level = depth_attachment = unknown;
        program = active_unit = element_buffer = unknown;
        vertex_buffer = vertex_offset = vertex_stride = vertex_fvf = missing_diffuse = unknown;
    }

    // Stores `value` in `slot`; true when it differs from what GL has (GL must be told).
    template <class T>
    static bool update(T& slot, const T& value)
    {
        if (slot == value) return false;
        slot = value;
        return true;
    }
};

}  // namespace gfx::detail
