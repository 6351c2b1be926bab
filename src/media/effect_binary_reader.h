// media/effect_binary_reader.h: reads a compiled Direct3D 9 effect (the fx_2_0 form) into the
// parameter model and its techniques.
//
// The file opens with the fx_2_0 token (0xFEFF0901) and the offset of its structure; every
// other offset is counted from the end of those two words. The first part holds the pieces the
// structure points at (type descriptions, values, names as length-prefixed strings); the
// structure lists the parameters (type, value, flags, annotations), the techniques with their
// annotations and passes, each pass its states (operation, index, a value as a parameter of its
// own); then the objects' data (strings, shader tokens) and the computed states: an expression,
// a parameter named as a state's value, or an element of a parameter array chosen by an
// expression (media/preshader.h).
//
// The bytes are untrusted: every offset, count, string length, array size and nesting depth is
// checked before it is used, and a file that breaks any rule gives no effect and a reason.
//
// Depends on media/effect_parameters.h, media/preshader.h. Threading: pure function.
#pragma once

#include "media/effect_parameters.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

struct EffectPassDesc {
    std::string name;
    std::vector<EffectParameter> annotations;
    std::vector<EffectState> states;
};

struct EffectTechniqueDesc {
    std::string name;
    std::vector<EffectParameter> annotations;
    std::vector<EffectPassDesc> passes;
};

struct CompiledEffectDesc {
    EffectParameters parameters;
    std::vector<EffectTechniqueDesc> techniques;
};

class EffectBinaryReader {
public:
    // The token that opens a compiled effect, as its first four bytes.
    static constexpr std::uint32_t fx_2_0 = 0xFEFF0901;
    [[nodiscard]] static bool recognises(std::span<const std::uint8_t> bytes);

    // Limits on what one file may declare.
    static constexpr std::size_t max_bytes = 16u << 20;
    static constexpr std::uint32_t max_nodes = 1u << 16;  // parameters, elements, members, annotations, states
    static constexpr int max_depth = 8;                   // structures and annotations inside each other

    [[nodiscard]] static std::optional<CompiledEffectDesc> read(std::span<const std::uint8_t> bytes, std::string& error);
};

}  // namespace media
