// gfx/shader_glsl.h: Direct3D 9 shader bytecode translated to a GLSL 3.30 stage.
//
// The translator walks what gfx/shader_bytecode.h read and writes one complete GLSL stage that
// links with the device's other stages, generated or translated:
//   vertex stage    inputs at the fixed attribute locations of their declared usage
//                   (gfx/vertex_declaration.h); writes gl_Position through the device's
//                   pixel-centre rule (gfx/pixel_centre.h) and every varying the fragment
//                   stages read: vl_color0, vl_color1, vl_tex[8]
//   fragment stage  reads those varyings, samples vl_sampler0..7, writes vl_frag_color and
//                   calls vl_alpha_test(alpha), which the device appends for its alpha test
//   constants       vl_vs_c/vl_ps_c (vec4), vl_vs_i/vl_ps_i (ivec4), vl_vs_b/vl_ps_b (int),
//                   arrays as long as the shader reads; constants the shader defines itself
//                   are literals and win over the ones set on the device, as in Direct3D 9
//   ps_3_0 vPos     from gl_FragCoord and vl_frag_pos (y sign and offset of the bound target),
//                   so it counts pixels from the top-left with centres on whole numbers
// Registers read before anything wrote them read as zero (temporaries, ps_1_x texture
// registers), varyings a vertex shader leaves unwritten as zero, except colours, which read
// as white for diffuse and black for specular like the fixed-function stage; a relative
// constant address outside the file reads zero.
//
// Depends on gfx/shader_bytecode.h, gfx/vertex_declaration.h. Pure functions; any thread.
#pragma once

#include "gfx/shader_bytecode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gfx::detail {

struct ShaderTranslation {
    bool pixel = false;
    std::uint32_t version = 0;          // 11, 14, 20, 30
    std::string glsl;                   // the whole stage, #version line first
    std::uint32_t float_constants = 0;  // length of the float constant array (0: none)
    std::uint32_t int_constants = 0;
    std::uint32_t bool_constants = 0;
    std::uint32_t samplers = 0;  // bit i: sampler i is read
    std::uint32_t instructions = 0;
    std::vector<std::uint32_t> tokens;  // the function, as it was given
};

// The GLSL stage for `code`. False with a diagnostic for what the device cannot draw.
[[nodiscard]] bool translate_to_glsl(const shader::Bytecode& code, ShaderTranslation& out, std::string& diagnostic);

// The alpha-test function a translated fragment stage calls, for a Cmp value (0: no test).
[[nodiscard]] std::string alpha_test_glsl(std::uint8_t alpha_func);

}  // namespace gfx::detail
