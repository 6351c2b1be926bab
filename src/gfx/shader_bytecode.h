// gfx/shader_bytecode.h: the reader of Direct3D 9 shader bytecode tokens.
//
// Reads the version token, then instruction after instruction up to the end token, into plain
// structures the GLSL translator (gfx/shader_glsl.h) walks: opcode and its control bits,
// destination and source parameters with register type, index, mask or swizzle, modifiers and
// relative addressing, and the payload of declarations and constant definitions. Comments are
// skipped. Versions vs_1_1 to vs_3_0 and ps_1_1 to ps_3_0 are read.
//
// The tokens come from strangers (effect files, saver resources): every read is bounded by the
// token count, every register index by its file's size in the shader's version, relative
// addressing by the registers that may address, and flow control by its nesting (loops, reps,
// ifs, else and their ends balanced, at most max_nesting deep, loops at most
// max_loop_nesting). Anything else is refused with a one-line diagnostic naming the token.
//
// Depends on the standard library only. Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gfx::shader {

// D3DSHADER_PARAM_REGISTER_TYPE values.
enum class RegType : std::uint8_t {
    Temp = 0,
    Input = 1,
    Const = 2,
    Addr = 3,     // a0 in vertex shaders; t# (Texture) in pixel shaders
    RastOut = 4,  // oPos, oFog, oPts
    AttrOut = 5,  // oD0, oD1
    Output = 6,   // oT# before vs_3_0, o# in vs_3_0
    ConstInt = 7,
    ColorOut = 8,
    DepthOut = 9,
    Sampler = 10,
    Const2 = 11,
    Const3 = 12,
    Const4 = 13,
    ConstBool = 14,
    Loop = 15,
    TempFloat16 = 16,
    MiscType = 17,  // vPos (0), vFace (1)
    Label = 18,
    Predicate = 19,
};
inline constexpr RegType Texture = RegType::Addr;

// D3DSHADER_INSTRUCTION_OPCODE_TYPE values.
namespace op {
inline constexpr std::uint16_t nop = 0, mov = 1, add = 2, sub = 3, mad = 4, mul = 5, rcp = 6, rsq = 7, dp3 = 8, dp4 = 9, min = 10, max = 11,
                               slt = 12, sge = 13, exp = 14, log = 15, lit = 16, dst = 17, lrp = 18, frc = 19, m4x4 = 20, m4x3 = 21,
                               m3x4 = 22, m3x3 = 23, m3x2 = 24, call = 25, callnz = 26, loop = 27, ret = 28, endloop = 29, label = 30,
                               dcl = 31, pow = 32, crs = 33, sgn = 34, abs = 35, nrm = 36, sincos = 37, rep = 38, endrep = 39, if_ = 40,
                               ifc = 41, else_ = 42, endif = 43, break_ = 44, breakc = 45, mova = 46, defb = 47, defi = 48, texcoord = 64,
                               texkill = 65, tex = 66, texbem = 67, texbeml = 68, texreg2ar = 69, texreg2gb = 70, texm3x2pad = 71,
                               texm3x2tex = 72, texm3x3pad = 73, texm3x3tex = 74, texm3x3spec = 76, texm3x3vspec = 77, expp = 78, logp = 79,
                               cnd = 80, def = 81, texreg2rgb = 82, texdp3tex = 83, texm3x2depth = 84, texdp3 = 85, texm3x3 = 86,
                               texdepth = 87, cmp = 88, bem = 89, dp2add = 90, dsx = 91, dsy = 92, texldd = 93, setp = 94, texldl = 95,
                               breakp = 96, phase = 0xFFFD, comment = 0xFFFE, end = 0xFFFF;
}  // namespace op

// Source modifiers (D3DSHADER_PARAM_SRCMOD_TYPE >> 24).
enum class SrcMod : std::uint8_t { None, Neg, Bias, BiasNeg, Sign, SignNeg, Comp, X2, X2Neg, Dz, Dw, Abs, AbsNeg, Not };

struct Source {
    RegType type = RegType::Temp;
    std::uint32_t index = 0;
    std::uint8_t swizzle = 0xE4;  // two bits per component, x first; 0xE4 is .xyzw
    SrcMod modifier = SrcMod::None;
    bool relative = false;
    RegType relative_type = RegType::Addr;  // a0 or aL
    std::uint8_t relative_component = 0;    // which component of the address register
    [[nodiscard]] std::uint8_t component(int i) const { return static_cast<std::uint8_t>((swizzle >> (2 * i)) & 3u); }
};

struct Destination {
    RegType type = RegType::Temp;
    std::uint32_t index = 0;
    std::uint8_t mask = 0xF;  // bit 0 x .. bit 3 w
    bool saturate = false;
    std::int8_t shift = 0;  // ps_1_x result shift: 1 = x2, -1 = d2, ...
    bool relative = false;  // vs_3_0 outputs addressed by aL
};

// What a dcl says: the usage of an input or output, or the texture type of a sampler.
struct Declaration {
    std::uint8_t usage = 0;  // DeclUsage
    std::uint8_t usage_index = 0;
    std::uint8_t sampler_type = 0;  // 2 = 2D, 3 = cube, 4 = volume
};

struct Instruction {
    std::uint16_t opcode = op::nop;
    std::uint8_t control = 0;  // comparison of ifc/breakc/setp, texld's project (1) and bias (2)
    bool coissue = false;      // ps_1_x '+' pairing
    bool has_destination = false;
    Destination destination;
    std::uint8_t source_count = 0;
    std::array<Source, 4> sources{};
    bool predicated = false;
    Source predicate;
    Declaration declaration;                // dcl
    std::array<std::uint32_t, 4> values{};  // def, defi, defb: the raw bits
    std::uint32_t offset = 0;               // token index, for diagnostics
};

struct Bytecode {
    bool pixel = false;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::vector<Instruction> instructions;
    [[nodiscard]] std::uint32_t version() const { return major * 10u + minor; }  // 11, 14, 20, 30
};

inline constexpr std::size_t max_tokens = 1u << 16;
inline constexpr int max_nesting = 24;      // blocks of any kind, as Direct3D 9's if nesting
inline constexpr int max_loop_nesting = 4;  // loop and rep blocks, as Direct3D 9 allows

// Reads `tokens` into `out`. False with a diagnostic for anything it does not accept.
[[nodiscard]] bool read_bytecode(std::span<const std::uint32_t> tokens, Bytecode& out, std::string& diagnostic);

// Register file sizes of a version (0: the file does not exist there).
[[nodiscard]] std::uint32_t register_count(const Bytecode& code, RegType type);

}  // namespace gfx::shader
