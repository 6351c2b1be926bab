// media/effect_format.h: the effect text format, parsed into a plain description.
//
// An effect file declares parameters (typed, optionally initialised), optional GLSL shared by
// every program, and techniques made of passes; a pass sets render states and sampler states
// by their Direct3D names and carries a GLSL fragment program and, optionally, a vertex
// program. docs/effects.md is the authors' reference; this parser is its executable form.
//
// Parsing only: nothing here touches GL. State names and values are checked and turned into
// the numbers Direct3D 9 gives them (D3DRENDERSTATETYPE, D3DSAMPLERSTATETYPE and their value
// enums), so the effect can hand them to the device as they stand.
//
// Depends on the standard library only. Threading: pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

enum class EffectParamType { Float, Float2, Float3, Float4, Float4x4, Texture };

struct EffectParamDesc {
    std::string name;
    EffectParamType type = EffectParamType::Float;
    std::uint32_t array_size = 0;  // 0: not an array
    std::vector<float> initial;    // as many floats as given in the file, at most floats_of()
};

// Floats one parameter holds (0 for a texture).
[[nodiscard]] std::uint32_t floats_of(const EffectParamDesc& param);

struct StateValue {
    std::uint32_t state = 0;  // D3DRS_* or D3DSAMP_* number
    std::uint32_t value = 0;
};

struct SamplerDesc {
    std::string texture;  // the texture parameter sampled
    std::vector<StateValue> states;
};

struct PassDesc {
    std::string name;
    int line = 0;  // where the pass starts, for diagnostics
    std::vector<StateValue> render_states;
    std::vector<SamplerDesc> samplers;
    std::string vertex_program;  // empty: the fixed-function vertex stage feeds the fragment program
    int vertex_line = 0;
    std::string fragment_program;
    int fragment_line = 0;
};

struct TechniqueDesc {
    std::string name;
    std::vector<PassDesc> passes;
};

struct EffectDesc {
    std::vector<EffectParamDesc> params;
    std::string shared_glsl;   // every glsl block in order; the second and later open with a #line
    int shared_glsl_line = 0;  // the line of the first block
    std::vector<TechniqueDesc> techniques;
};

// The largest effect file accepted, and how many of each item it may declare.
inline constexpr std::size_t max_effect_bytes = 1u << 20;
inline constexpr std::size_t max_effect_items = 256;   // parameters, techniques, passes per technique
inline constexpr std::uint32_t max_param_array = 256;  // elements of one array parameter

// Parses an effect file. On failure returns nothing and sets `error` to "line N: reason".
[[nodiscard]] std::optional<EffectDesc> parse_effect(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace media
