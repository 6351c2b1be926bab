// media/preshader.h: an expression a compiled effect evaluates on the CPU from its parameters.
//
// A state such as `LightDiffuse[0] = 1 / v;` or `MinFilter = g_v.y;` is compiled into a small
// program in the "FX" token format: a constant table (CTAB) naming the parameters it reads and
// the registers they fill, literals (CLIT, as doubles) and the code (FXLC). Each instruction
// names an operation and a component count, its inputs and its output as (table, offset)
// pairs counted in components: table 1 the literals, 2 the input registers, 4 the output, 7
// the temporaries. Values are computed in double precision and rounded once when read out, as
// the conformance results show.
//
// An input may be addressed relatively, as `opvect1[g_iVect.z]` compiles: the value of another
// operand (rounded to the nearest whole number) counts registers of four components past the
// input's offset; a read that lands outside its table reads zero, as in D3DX.
//
// parse() checks everything once: the token stream and its blocks fit, every fixed offset an
// instruction uses lies inside its table, every operation is one the evaluator knows (mov,
// neg, rcp, frac, rsq, sin, cos, min, max, lt, ge, add, mul, dot and the swizzled dot); an
// output addressed relatively is refused. bind() ties the input registers to the effect's
// parameters by name. evaluate() then allocates nothing and never throws.
//
// Depends on media/effect_parameters.h, media/constant_table.h. Threading: the device's thread.
#pragma once

#include "media/constant_table.h"
#include "media/effect_parameters.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace media {

class Preshader {
public:
    // Bytes of the expression as the effect stores them (32-bit words). Null and `error` set
    // when they cannot be used.
    [[nodiscard]] static std::shared_ptr<Preshader> parse(std::span<const std::uint32_t> words, std::string& error);

    // Finds the parameters the constant table names. False (and `error`) when one is missing.
    bool bind(const EffectParameters& params, std::string& error);

    // Components the expression writes.
    [[nodiscard]] std::uint32_t output_size() const { return static_cast<std::uint32_t>(output_.size()); }

    // Runs the code on the parameters' current values; the result is output(i).
    void evaluate(const EffectParameters& params);
    [[nodiscard]] float output(std::uint32_t i) const { return i < output_.size() ? static_cast<float>(output_[i]) : 0.0f; }

    struct Operand {
        std::uint32_t table = 0;
        std::uint32_t offset = 0;
        bool relative = false;  // offset moved by 4 x the value at (index_table, index_offset)
        std::uint32_t index_table = 0;
        std::uint32_t index_offset = 0;
    };
    struct Instruction {
        std::uint32_t operation = 0;
        std::uint32_t components = 0;
        bool scalar_first = false;  // the first input is one component, used for every component
        std::vector<Operand> inputs;
        Operand output;
    };
    struct Constant {
        ShaderConstant table;
        EffectParameters::Handle param = nullptr;
    };

private:
    void load_inputs(const EffectParameters& params);
    [[nodiscard]] double read(const Operand& operand, std::uint32_t component) const;
    [[nodiscard]] double at(std::uint32_t table, std::uint32_t i) const;
    void write(const Operand& operand, std::uint32_t component, double value);

    std::vector<Constant> constants_;
    std::vector<Instruction> code_;
    std::vector<double> literals_;
    std::vector<double> inputs_;
    std::vector<double> temps_;
    std::vector<double> output_;
};

}  // namespace media
