// media/constant_table.h: the constant table (CTAB) of a compiled shader or expression, and how
// a parameter's value fills the registers it names.
//
// Compiled shaders and the expressions of compiled effects carry, in a comment block, the
// table D3DX binds them by: each constant's name (a parameter of the effect), its register set
// (bool, int4, float4 or sampler), first register and register count. The block is read here
// with every offset and count checked. Shaders see a parameter laid out in registers as
// load_registers does it: a scalar or vector per register, a matrix one row per register (a
// column-major one a column per register), array elements and structure members in turn.
//
// Depends on media/effect_parameters.h. Threading: pure functions.
#pragma once

#include "media/effect_parameters.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

enum class RegisterSet : std::uint16_t { Bool = 0, Int4 = 1, Float4 = 2, Sampler = 3 };

struct ShaderConstant {
    std::string name;
    RegisterSet set = RegisterSet::Float4;
    std::uint32_t first_register = 0;
    std::uint32_t register_count = 0;
};

// The "fourcc" a comment block opens with, as its first word.
[[nodiscard]] constexpr std::uint32_t fourcc(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 | static_cast<std::uint32_t>(c) << 16 |
           static_cast<std::uint32_t>(d) << 24;
}

// The words of the comment block of `tag` (after its fourcc) among the comments that follow
// the version token of `tokens`; nothing when there is none before the first instruction.
[[nodiscard]] std::optional<std::span<const std::uint32_t>> comment_block(std::span<const std::uint32_t> tokens, std::uint32_t tag);

// Reads a CTAB block (the words after its fourcc). Nothing and `error` when it is malformed.
[[nodiscard]] std::optional<std::vector<ShaderConstant>> read_constant_table(std::span<const std::uint32_t> block, std::string& error);

// Writes `param` into float4 registers first_register.. (stopping before `end`) of `registers`
// (4 values per register), converted to T.
template <class T>
void load_registers(const EffectParameters& params, EffectParameters::Handle param, T* registers, std::uint32_t& reg, std::uint32_t end)
{
    if (param->elements != 0 || param->param_class == ParamClass::Struct) {
        for (const EffectParameter& child : param->children) load_registers(params, &child, registers, reg, end);
        return;
    }
    if (!is_numeric(param->param_class)) return;
    const bool by_column = param->param_class == ParamClass::MatrixColumns;
    const std::uint32_t lines = param->param_class == ParamClass::MatrixRows ? param->rows : (by_column ? param->columns : 1);
    const std::uint32_t width = by_column ? param->rows : param->columns;
    for (std::uint32_t line = 0; line < lines && reg < end; ++line, ++reg)
        for (std::uint32_t i = 0; i < width && i < 4; ++i)
            registers[reg * 4 + i] = static_cast<T>(params.float_at(param, line * width + i));
}

}  // namespace media
