// gfx/shader_link_cache.h: linked programs of translated shaders, alone or with a generated
// fixed-function stage.
//
// Internal to the device. A draw with a vertex or pixel shader bound needs a program made of
// that shader and, for the other stage, either the other shader or the fixed-function stage
// the state asks for. The key names both translations (they live as long as the device's
// shader cache) and, where a stage is fixed function, its normalised key; a translated pixel
// stage also takes the alpha test, which Direct3D 9 applies after it. Programs are linked on
// first use and kept; one that fails is kept as failed, reported once, and its draws skipped.
//
// Depends on gfx/program_cache.h, gfx/shader_glsl.h, libepoxy. Threading: the device's
// thread, context current.
#pragma once

#include "gfx/program_cache.h"
#include "gfx/shader_glsl.h"

#include <cstdint>
#include <unordered_map>

namespace gfx::detail {

struct LinkKey {
    const ShaderTranslation* vertex = nullptr;  // null: the fixed-function vertex stage
    const ShaderTranslation* pixel = nullptr;   // null: the fixed-function fragment stage
    FixedFunctionKey fixed;                     // of the fixed-function stage, if any
    std::uint8_t alpha_func = 0;                // Cmp of a translated pixel stage's alpha test

    [[nodiscard]] bool operator==(const LinkKey& other) const
    {
        return vertex == other.vertex && pixel == other.pixel && alpha_func == other.alpha_func && fixed == other.fixed;
    }
};

struct LinkKeyHash {
    std::size_t operator()(const LinkKey& key) const;
};

struct ShaderLink {
    GlProgram program;
    // Constant arrays and the uniforms only translated stages read (-1: not read).
    int vs_floats = -1, vs_ints = -1, vs_bools = -1;
    int ps_floats = -1, ps_ints = -1, ps_bools = -1;
    int frag_pos = -1;
    int bump_luminance = -1;
    std::uint64_t vs_seen = 0;
    std::uint64_t ps_seen = 0;
    std::uint64_t frag_pos_seen = 0;
    std::uint64_t stage_seen = 0;
};

class ShaderLinkCache {
public:
    ShaderLink& get(const LinkKey& key, std::uint64_t& built);
    [[nodiscard]] std::size_t size() const { return links_.size(); }
    void release() noexcept;
    std::size_t release_unused_since(std::uint64_t draw) noexcept;  // as ProgramCache's

private:
    std::unordered_map<LinkKey, ShaderLink, LinkKeyHash> links_;
};

}  // namespace gfx::detail
