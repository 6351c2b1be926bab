// gfx/fixed_function.h: the fixed-function pipeline as generated GLSL, keyed by state.
//
// Internal to the device. build_key reads the device state at draw time and normalises it:
// stages after the first disabled colour operation, arguments an operation does not read,
// texture coordinates of stages that sample nothing and lighting inputs of pre-transformed
// vertices do not count, so equal pictures share one program. A colour or alpha operation that
// reads the texture of a stage without one passes the current value on, as Direct3D 9 does. generate_* write the GLSL 3.30
// stages for a key; the program cache (gfx/program_cache.h) links and keeps them.
//
// Vertex stage: transforms (row vectors, uploaded untransposed and applied as M * v), the
// Direct3D 9 pixel-centre offset, pre-transformed vertices in pixels, lighting with directional
// lights, material sources and specular, texture coordinate index and generation, texture
// transforms with 1 to 4 outputs and projection. Fragment stage: the texture stage cascade
// with every colour and alpha operation, bump environment mapping into the next stage,
// specular add and the alpha test.
//
// Depends on gfx/device_state.h. Pure functions; any thread.
#pragma once

#include "gfx/device_state.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gfx::detail {

struct StageKey {
    std::uint8_t color_op = 0;       // TextureOp; 0 past the last active stage
    std::uint8_t color_arg[3] = {};  // arg1, arg2, arg0 (with modifier bits); 0xFF unused
    std::uint8_t alpha_op = 0;
    std::uint8_t alpha_arg[3] = {};
    std::uint8_t sampled = 0;      // 1: the stage reads its texture, which is bound
    std::uint8_t coord_set = 0;    // texture coordinate set of a pass-through stage
    std::uint8_t coord_gen = 0;    // tci flags >> 16
    std::uint8_t transform = 0;    // ttff count 0..4 (0: untransformed)
    std::uint8_t projected = 0;    // divide by the last output coordinate
    std::uint8_t bumped = 0;       // the previous stage is a bump-map stage
    std::uint8_t result_temp = 0;  // 1: the stage writes the temporary register, not current
};

struct FixedFunctionKey {
    std::uint8_t pretransformed = 0;
    std::uint8_t has_normal = 0;
    std::uint8_t has_diffuse = 0;
    std::uint8_t has_specular = 0;
    std::uint8_t lighting = 0;
    std::uint8_t light_count = 0;  // enabled directional lights, packed
    std::uint8_t specular_enable = 0;
    std::uint8_t local_viewer = 0;
    std::uint8_t normalize = 0;
    std::uint8_t diffuse_source = 0;  // MaterialSource values
    std::uint8_t ambient_source = 0;
    std::uint8_t specular_source = 0;
    std::uint8_t emissive_source = 0;
    std::uint8_t flat = 0;
    std::uint8_t alpha_func = 0;         // Cmp; 0: no alpha test
    std::uint8_t custom_fragment = 0;    // 1: only the vertex stage is generated
    std::uint8_t texcoord_dims[8] = {};  // floats per coordinate set in the vertex format
    StageKey stages[max_texture_stages];

    [[nodiscard]] bool operator==(const FixedFunctionKey& other) const;
};
static_assert(sizeof(FixedFunctionKey) == 24 + max_texture_stages * sizeof(StageKey));

struct KeyHash {
    std::size_t operator()(const FixedFunctionKey& key) const;
};

// `textures_bound` has bit i set when stage i has a texture. `custom_fragment` builds the key
// of the vertex stage that feeds a fragment-only program.
[[nodiscard]] FixedFunctionKey build_key(const DeviceState& state, std::uint32_t textures_bound, bool custom_fragment);

// The key of the fragment stage alone, for draws whose vertices a vertex shader makes: the
// vertex-stage fields are cleared, so every vertex shader shares the same fragment programs.
[[nodiscard]] FixedFunctionKey fragment_stage_key(const DeviceState& state, std::uint32_t textures_bound);

[[nodiscard]] std::string generate_vertex_shader(const FixedFunctionKey& key);
// The key of a vertex stage whose every output varies (colours, all texture coordinates):
// what a fragment-only program is linked against to learn every uniform it may use.
[[nodiscard]] FixedFunctionKey probe_key();
[[nodiscard]] std::string generate_fragment_shader(const FixedFunctionKey& key);
// The declarations a user fragment stage is compiled with (before its body).
[[nodiscard]] std::string fragment_interface();

}  // namespace gfx::detail
