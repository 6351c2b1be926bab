// Index: register names | source and destination expressions | arithmetic | texture
// operations (ps_1_x and later) | flow control | the stage's frame (declarations, main, outputs).
#include "gfx/shader_glsl.h"

#include "gfx/pixel_centre.h"
#include "gfx/vertex_declaration.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace gfx::detail {

namespace {

using shader::Bytecode;
using shader::Destination;
using shader::Instruction;
using shader::RegType;
using shader::Source;
using shader::SrcMod;
namespace op = shader::op;

constexpr char components[] = "xyzw";
// Bounds a sampler or stage number before it is shifted into out_.samplers or put into a
// vl_sampler name, and header() declares the uniforms by the same count. The literal 8 in the
// vl_tex, vl_bump and o_t declarations has to change along with it.
constexpr std::uint32_t device_samplers = 8;
// All loops of one invocation share this, outer ones included: a rep of 255 around a rep of 255
// asks for 65025 inner turns and is cut off once 4096 are spent. Running out ends the loops, not
// the shader, so the code after them still runs.
constexpr std::uint32_t loop_budget = 4096;  // loop iterations per vertex or pixel

std::string num(std::uint32_t n) { return std::to_string(n); }

// Nine significant digits bring any finite float back exactly. The ".0" is added because a bare
// "1" would be an int in GLSL: bits 0x3F800000 print as "1" and become "1.0", while "1e+10"
// already has its e and stays as it is.
std::string float_literal(std::uint32_t bits)
{
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    if (f != f) return "0.0";  // a NaN definition reads as zero rather than poisoning GLSL
    // An infinity would print as "inf", which is no GLSL literal. Infinite values and finite ones
    // past the bound both become the bound.
    if (f > 3.0e38f) return "3.0e38";
    if (f < -3.0e38f) return "-3.0e38";
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string vec4_literal(const std::array<std::uint32_t, 4>& bits)
{
    return "vec4(" + float_literal(bits[0]) + ", " + float_literal(bits[1]) + ", " + float_literal(bits[2]) + ", " +
           float_literal(bits[3]) + ")";
}

// Mask 0x5 gives ".xz". Mask 0 would give a lone ".", which is not GLSL, so write() returns before
// it gets here with an empty mask.
std::string mask_suffix(std::uint8_t mask)
{
    std::string s = ".";
    for (int i = 0; i < 4; ++i) {
        if ((mask >> i) & 1u) s += components[i];
    }
    return s;
}

int mask_size(std::uint8_t mask) { return std::popcount(static_cast<unsigned>(mask & 0xFu)); }

// Translates one shader in two passes. scan() first collects what the whole shader uses; then
// instruction() sends each instruction to a method that appends GLSL through line() to whichever
// text text_ points at. run() writes the frame last, since the header depends on facts found in
// both passes. One object serves one translation, because nothing resets its state.
class Translator {
public:
    Translator(const Bytecode& code, ShaderTranslation& out, std::string& diagnostic)
        : code_(code), out_(out), diagnostic_(diagnostic), pixel_(code.pixel), version_(code.version())
    {
    }
    bool run();

private:
    // Keeps the first message if one is already there, so the diagnostic has to be empty when
    // translation starts; translate_to_glsl() clears it. The result is false so that callers can
    // write "return fail(...)".
    bool fail(const Instruction& ins, const char* what)
    {
        if (diagnostic_.empty()) {
            char text[128];
            std::snprintf(text, sizeof text, "token %u: %s", ins.offset, what);
            diagnostic_ = text;
        }
        return false;
    }

    // One line of GLSL at the current block depth.
    void line(const std::string& text) { *text_ += std::string(static_cast<std::size_t>(indent_) * 2, ' ') + text + "\n"; }
    // Must run before any GLSL is emitted: register_name() needs the defined constants, and a def
    // or dcl is otherwise skipped when its turn comes in the second pass.
    void scan();
    std::string register_name(RegType type, std::uint32_t index, const Source* relative_of, std::uint32_t offset = 0);
    std::string relative_index(const Source& s) const;
    // Gives an expression for a register with its swizzle and then its modifier applied. Modified
    // results are parenthesised or are calls, so they can be pasted next to an operator.
    // index_offset moves on from the encoded register, which matrix() uses to step through rows.
    std::string source(const Source& s, std::uint32_t index_offset = 0);
    std::string scalar(const Source& s) { return "(" + source(s) + ").w"; }
    bool write(const Instruction& ins, const std::string& value);
    bool arithmetic(const Instruction& ins);
    // Builds all rows into one vec4 and hands it to write() as a single assignment, so a
    // destination that is also the source vector is read completely before it changes. For m4x3
    // r0, v0, c4 the rows are c4, c5 and c6, and w is 0.0.
    bool matrix(const Instruction& ins, int columns, int rows);
    bool texture(const Instruction& ins);
    bool texture_1x(const Instruction& ins);
    bool flow(const Instruction& ins);
    bool instruction(const Instruction& ins);
    std::string condition(std::uint8_t control, const std::string& a, const std::string& b) const;
    std::string sample(std::uint32_t sampler, const std::string& coords);
    std::string header();
    std::string outputs();

    // The three references are held, not copied, so the caller's objects have to outlive the
    // translator.
    const Bytecode& code_;
    ShaderTranslation& out_;
    std::string& diagnostic_;
    bool pixel_;
    std::uint32_t version_;
    // Becomes the inside of vl_main(), while subroutines_ holds whole functions with their own
    // braces.
    std::string body_;
    std::string subroutines_;
    std::string unreachable_;  // code after a ret that no label starts
    bool writes_depth_ = false;
    // Points at body_, subroutines_ or unreachable_ of this same object, so a copied Translator
    // would write into the original's strings.
    std::string* text_ = &body_;
    int indent_ = 1;
    // Number of open rep and loop blocks, also used to number their GLSL variables; an opening
    // raises it before naming, and an end lowers it after its last use of the name.
    int loop_depth_ = 0;
    // True while the last function in subroutines_ still lacks its closing brace. The next label,
    // a ret or the end of the shader supplies it.
    bool in_subroutine_ = false;

    // What the shader uses, from a first pass.
    std::uint32_t temps_ = 0;
    // These tables are indexed with register numbers taken straight from the instructions, so they
    // rely on read_bytecode() having bounded each index by its file's size.
    std::array<bool, 256> float_defined_{};
    std::array<std::array<std::uint32_t, 4>, 256> float_defs_{};
    std::array<bool, 16> int_defined_{};
    std::array<std::array<std::uint32_t, 4>, 16> int_defs_{};
    std::array<bool, 16> bool_defined_{};
    std::array<std::uint32_t, 16> bool_defs_{};
    std::uint32_t float_used_ = 0;  // highest index read + 1
    std::uint32_t int_used_ = 0;
    std::uint32_t bool_used_ = 0;
    bool relative_constants_ = false;
    std::array<int, 16> input_location_{};  // vs: attribute location of v#; -1 none
    std::array<int, 12> output_usage_{};    // vs_3_0: (usage << 8 | index) of o#; -1 none
    std::array<int, 10> input_usage_{};     // ps_3_0: (usage << 8 | index) of v#; -1 none
    std::vector<std::uint32_t> labels_;
    std::uint32_t pad_rows_ = 0;  // ps_1_x texm3x*: rows gathered so far
    std::array<std::uint32_t, 3> pad_stage_{};
};

// ---- register names ------------------------------------------------------------------------

void Translator::scan()
{
    // Zero is a usable attribute location and a usable packed semantic, so "not declared" needs a
    // value of its own.
    input_location_.fill(-1);
    output_usage_.fill(-1);
    input_usage_.fill(-1);
    // Records how far into each constant file the shader reads. rows covers the matrix operations,
    // which name only their first row: m4x4 with c4 reads c4 to c7, so float_used_ becomes at
    // least 8. The cap keeps the array within the stage's register file.
    const auto see = [&](const Source& s, std::uint32_t rows) {
        if (s.type == RegType::Const) {
            if (s.relative) relative_constants_ = true;
            float_used_ = std::max(float_used_, std::min<std::uint32_t>(s.index + rows, pixel_ ? 224 : 256));
        }
        if (s.type == RegType::ConstInt) int_used_ = std::max(int_used_, s.index + 1);
        if (s.type == RegType::ConstBool) bool_used_ = std::max(bool_used_, s.index + 1);
    };
    for (const Instruction& ins : code_.instructions) {
        if ((ins.has_destination && ins.destination.type == RegType::DepthOut) || ins.opcode == op::texdepth ||
            ins.opcode == op::texm3x2depth) {
            writes_depth_ = true;
        }
        // Written and read temporaries both count, because a register that is only read still has
        // to be declared in the header.
        if (ins.has_destination && ins.destination.type == RegType::Temp) temps_ = std::max(temps_, ins.destination.index + 1);
        std::uint32_t rows = 1;
        if (ins.opcode == op::m4x4 || ins.opcode == op::m3x4) rows = 4;
        if (ins.opcode == op::m4x3 || ins.opcode == op::m3x3) rows = 3;
        if (ins.opcode == op::m3x2) rows = 2;
        for (std::uint8_t i = 0; i < ins.source_count; ++i) {
            const Source& s = ins.sources[i];
            // Only the second source of a matrix operation spans several registers; the first is a
            // single vector.
            see(s, i == 1 ? rows : 1);
            if (s.type == RegType::Temp) temps_ = std::max(temps_, s.index + 1);
        }
        switch (ins.opcode) {
        case op::def:
            float_defined_[ins.destination.index] = true;
            float_defs_[ins.destination.index] = ins.values;
            break;
        case op::defi:
            int_defined_[ins.destination.index] = true;
            int_defs_[ins.destination.index] = ins.values;
            break;
        case op::defb:
            bool_defined_[ins.destination.index] = true;
            bool_defs_[ins.destination.index] = ins.values[0];
            break;
        case op::dcl: {
            const Destination& d = ins.destination;
            // Packs both numbers into one int, for example usage 5 with index 2 gives 1282
            // (0x502). run() and outputs() unpack it with a shift by 8 and a mask of 0xFF.
            const int semantic = ins.declaration.usage << 8 | ins.declaration.usage_index;
            if (!pixel_ && d.type == RegType::Input) {
                input_location_[d.index] =
                    vertex_attribute_location(static_cast<DeclUsage>(ins.declaration.usage), ins.declaration.usage_index);
            } else if (!pixel_ && d.type == RegType::Output) {
                output_usage_[d.index] = semantic;
            } else if (pixel_ && d.type == RegType::Input && version_ >= 30) {
                input_usage_[d.index] = semantic;
            }
            break;
        }
        // Collected so that run() can prototype the subroutines; a call may come before the label
        // it names.
        case op::label: labels_.push_back(ins.sources[0].index); break;
        default: break;
        }
    }
    // A relative read may land anywhere in the file: declare all of it.
    if (relative_constants_) float_used_ = pixel_ ? 224 : 256;
    // Constants the shader defines that nothing reads directly still count when addressed.
}

std::string Translator::relative_index(const Source& s) const
{
    const char c = components[s.relative_component];
    // aL is a plain int in the generated code, so it takes no component, unlike a0, which is an
    // ivec4.
    if (s.relative_type == RegType::Loop) return "vl_aL";
    return std::string("vl_a0.") + c;
}

// Maps a register to the GLSL that reads it, or to the name that write() assigns to. The type of
// the expression varies with the file: vec4 for most, ivec4 for integer constants, bool for
// boolean constants and bvec4 for the predicate, so a caller must know which it asked for.
// relative_of is null where no relative addressing applies.
std::string Translator::register_name(RegType type, std::uint32_t index, const Source* relative_of, std::uint32_t offset)
{
    const std::uint32_t n = index + offset;
    switch (type) {
    case RegType::Temp: return "r" + num(n);
    case RegType::Input:
        if (relative_of != nullptr && relative_of->relative) {
            return std::string("vl_input(") + num(n) + " + " + relative_index(*relative_of) + ")";
        }
        return "v" + num(n);
    case RegType::Const: {
        const char* file = pixel_ ? "vl_ps_c" : "vl_vs_c";
        // The index is known only when the shader runs, so the choice between a defined constant
        // and the uniform array is left to the generated vl_const().
        if (relative_of != nullptr && relative_of->relative) {
            return std::string("vl_const(") + num(n) + " + " + relative_index(*relative_of) + ")";
        }
        // A constant set by def is pasted in as a literal, so an uploaded value for the same
        // register does not affect direct reads. After def c3, 1, 0, 0, 0 a read of c3 becomes
        // vec4(1.0, 0.0, 0.0, 0.0).
        std::string c =
            n < float_defined_.size() && float_defined_[n] ? vec4_literal(float_defs_[n]) : std::string(file) + "[" + num(n) + "]";
        // ps_1_x constants hold values in -1..1, as its registers do, defined ones too.
        if (pixel_ && version_ < 20) c = "clamp(" + c + ", -1.0, 1.0)";
        return c;
    }
    case RegType::Addr:
        // From ps_1_4 on, this register is the interpolated coordinate itself. Earlier, t# is a
        // variable that texture instructions write their result to, so it cannot share a name with
        // the stage input vl_tex, which GLSL does not allow to be assigned.
        if (pixel_) return version_ >= 14 ? "vl_tex[" + num(n) + "]" : "t" + num(n);
        // Converted from ivec4 so that it fits into the float expressions built around a source.
        return "vec4(vl_a0)";
    case RegType::RastOut: return n == 0 ? "o_pos" : n == 1 ? "o_fog" : "o_pts";
    case RegType::AttrOut: return "o_d" + num(n);
    case RegType::Output: return version_ >= 30 ? "o" + num(n) : "o_t" + num(n);
    case RegType::ConstInt:
        if (int_defined_[n]) {
            const auto& v = int_defs_[n];
            return "ivec4(" + std::to_string(static_cast<std::int32_t>(v[0])) + ", " + std::to_string(static_cast<std::int32_t>(v[1])) +
                   ", " + std::to_string(static_cast<std::int32_t>(v[2])) + ", " + std::to_string(static_cast<std::int32_t>(v[3])) + ")";
        }
        return std::string(pixel_ ? "vl_ps_i[" : "vl_vs_i[") + num(n) + "]";
    case RegType::ColorOut: return "o_c" + num(n);
    case RegType::DepthOut: return "o_depth";
    case RegType::ConstBool:
        // The uniforms are ints, hence the "!= 0"; either way the result is a GLSL bool that
        // flow() can put straight into a condition.
        if (bool_defined_[n]) return bool_defs_[n] != 0 ? "true" : "false";
        return std::string("(") + (pixel_ ? "vl_ps_b[" : "vl_vs_b[") + num(n) + "] != 0)";
    case RegType::Loop: return "vec4(float(vl_aL))";
    case RegType::MiscType: return n == 0 ? "vl_vpos" : "vl_vface";
    case RegType::Predicate: return "vl_p0";
    default: return "vec4(0.0)";
    }
}

// ---- source and destination expressions ----------------------------------------------------

std::string Translator::source(const Source& s, std::uint32_t index_offset)
{
    std::string base = register_name(s.type, s.index, &s, index_offset);
    // The predicate is a bvec4, on which arithmetic is not possible. Converting it makes true 1.0
    // and false 0.0, and Not is then one minus that.
    if (s.type == RegType::Predicate) {
        std::string sw = ".";
        for (int i = 0; i < 4; ++i) sw += components[s.component(i)];
        base = "vec4(" + base + sw + ")";
        return s.modifier == SrcMod::Not ? "(vec4(1.0) - " + base + ")" : base;
    }
    // The swizzle goes on before the modifier, so Dz and Dw divide by a component of the swizzled
    // value. Swizzle 0x1B gives ".wzyx": its lowest two bits are 3, which selects w for x.
    if (s.swizzle != 0xE4) {
        std::string sw = ".";
        for (int i = 0; i < 4; ++i) sw += components[s.component(i)];
        base = "(" + base + ")" + sw;
    }
    switch (s.modifier) {
    case SrcMod::None: return base;
    case SrcMod::Neg: return "(-" + base + ")";
    case SrcMod::Bias: return "(" + base + " - vec4(0.5))";
    case SrcMod::BiasNeg: return "(vec4(0.5) - " + base + ")";
    case SrcMod::Sign: return "(" + base + " * 2.0 - vec4(1.0))";
    case SrcMod::SignNeg: return "(vec4(1.0) - " + base + " * 2.0)";
    case SrcMod::Comp: return "(vec4(1.0) - " + base + ")";
    case SrcMod::X2: return "(" + base + " * 2.0)";
    case SrcMod::X2Neg: return "(" + base + " * -2.0)";
    // Projects x and y by the third component and sets the rest to one: (2, 4, 2, 9) becomes (1,
    // 2, 1, 1). Dw does the same with the fourth.
    case SrcMod::Dz: return "vec4((" + base + ").xy / (" + base + ").z, 1.0, 1.0)";
    case SrcMod::Dw: return "vec4((" + base + ").xy / (" + base + ").w, 1.0, 1.0)";
    case SrcMod::Abs: return "abs(" + base + ")";
    case SrcMod::AbsNeg: return "(-abs(" + base + "))";
    case SrcMod::Not: return "(vec4(1.0) - " + base + ")";
    }
    return base;
}

// Turns a vec4 expression into a masked assignment, applying the shift first and the saturation
// after it. The value is parenthesised before anything is attached, so callers may pass a bare
// sum. Nearly all results pass through here; setp, texkill, the pad rows and the depth writes emit
// their own lines.
bool Translator::write(const Instruction& ins, const std::string& value)
{
    const Destination& d = ins.destination;
    std::string v = value;
    // A shift of 2 multiplies by 4.0 and a shift of -1 divides by 2.0. Scaling has to come before
    // the clamp: 0.4 with shift 2 and saturate gives 1.0, not 1.6.
    if (d.shift > 0) v = "(" + v + ") * " + num(1u << d.shift) + ".0";
    if (d.shift < 0) v = "(" + v + ") / " + num(1u << -d.shift) + ".0";
    if (d.saturate) v = "clamp(" + v + ", 0.0, 1.0)";
    const std::uint8_t mask = d.mask;
    if (mask == 0) return true;
    std::string target;
    // The address register is an ivec4, so it needs a conversion that the other destinations
    // don't. The explicit floor matters for negative values, because ivec4() alone cuts towards
    // zero and would turn -1.5 into -1 instead of -2.
    if (d.type == RegType::Addr && !pixel_) {
        // vs_1_1 moves into a0 by rounding down, mova (vs_2_0 on) to the nearest.
        const std::string rounded = ins.opcode == op::mova ? "floor((" + v + ") + vec4(0.5))" : "floor(" + v + ")";
        target = "vl_a0" + mask_suffix(mask);
        line(target + " = ivec4(" + rounded + ")" + mask_suffix(mask) + ";");
        return true;
    }
    if (d.type == RegType::Predicate) return fail(ins, "predicate written by something other than setp");
    if (d.relative) {
        // The index depends on aL at run time, so it is clamped to the twelve entries of the o
        // array that header() declares for vs_3_0.
        target = "o[clamp(" + num(d.index) + " + vl_aL, 0, 11)]";
    } else {
        target = register_name(d.type, d.index, nullptr);
    }
    // The mask selects from the value as well as the target, so components stay in their own
    // places: mask 0x5 writes "r0.xz = (value).xz".
    const std::string full = "(" + v + ")" + mask_suffix(mask);
    std::string statement;
    if (ins.predicated) {
        // Picks one predicate component for each written component, so the vector has as many
        // entries as the target: mask 0x5 with an unswizzled predicate gives "vl_p0.xz".
        std::string sw = ".";
        for (int i = 0; i < 4; ++i) {
            if ((mask >> i) & 1u) sw += components[ins.predicate.component(i)];
        }
        std::string p = "vl_p0" + sw;
        // GLSL negates a single bool with "!" but a bvec only with not(), so the form depends on
        // how many components are written.
        if (ins.predicate.modifier == SrcMod::Not) p = mask_size(mask) == 1 ? "!" + p : "not(" + p + ")";
        if (mask_size(mask) == 1) {
            statement = "if (" + p + ") " + target + mask_suffix(mask) + " = " + full + ";";
        } else {
            // mix() with a bvec chooses component by component: where the predicate is false, the
            // target gets its own old value back.
            statement = target + mask_suffix(mask) + " = mix(" + target + mask_suffix(mask) + ", " + full + ", " + p + ");";
        }
    } else {
        statement = target + mask_suffix(mask) + " = " + full + ";";
    }
    line(statement);
    return true;
}

// ---- arithmetic ----------------------------------------------------------------------------

bool Translator::matrix(const Instruction& ins, int columns, int rows)
{
    const std::string a = source(ins.sources[0]);
    std::string v = "vec4(";
    for (int r = 0; r < 4; ++r) {
        if (r > 0) v += ", ";
        // Rows the operation does not have are filled with zero to complete the vec4; the
        // destination's mask decides whether they are stored.
        if (r >= rows) {
            v += "0.0";
            continue;
        }
        const std::string row = source(ins.sources[1], static_cast<std::uint32_t>(r));
        v += columns == 4 ? "dot(" + a + ", " + row + ")" : "dot((" + a + ").xyz, (" + row + ").xyz)";
    }
    v += ")";
    return write(ins, v);
}

// Builds one vec4 expression for the operation and passes it to write(). Scalar results are
// widened with vec4() so that any mask can select from them. This is also the default of
// instruction(), so an opcode known to none of the methods is refused here.
bool Translator::arithmetic(const Instruction& ins)
{
    const auto src = [&](int i) { return source(ins.sources[static_cast<std::size_t>(i)]); };
    const auto sc = [&](int i) {
        // Scalar operations read one component: the replicate swizzle's, or w without one.
        const Source& s = ins.sources[static_cast<std::size_t>(i)];
        // source() has already applied the swizzle. With a replicate swizzle such as .yyyy all
        // four components are equal, so taking the one named by the last selector gives y; without
        // a swizzle the last selector is 3, which is w.
        return "(" + source(s) + ")." + std::string(1, components[s.component(3)]);
    };
    switch (ins.opcode) {
    case op::mov: return write(ins, src(0));
    case op::mova: return write(ins, src(0));
    case op::add: return write(ins, src(0) + " + " + src(1));
    case op::sub: return write(ins, src(0) + " - " + src(1));
    case op::mul: return write(ins, src(0) + " * " + src(1));
    case op::mad: return write(ins, src(0) + " * " + src(1) + " + " + src(2));
    case op::rcp: return write(ins, "vec4(vl_rcp(" + sc(0) + "))");
    // abs() comes first because GLSL leaves the square root of a negative number undefined; an
    // input of zero ends in vl_rcp's large finite value.
    case op::rsq: return write(ins, "vec4(vl_rcp(sqrt(abs(" + sc(0) + "))))");
    case op::dp3: return write(ins, "vec4(dot((" + src(0) + ").xyz, (" + src(1) + ").xyz))");
    case op::dp4: return write(ins, "vec4(dot(" + src(0) + ", " + src(1) + "))");
    case op::min: return write(ins, "min(" + src(0) + ", " + src(1) + ")");
    case op::max: return write(ins, "max(" + src(0) + ", " + src(1) + ")");
    case op::slt: return write(ins, "vec4(lessThan(" + src(0) + ", " + src(1) + "))");
    case op::sge: return write(ins, "vec4(greaterThanEqual(" + src(0) + ", " + src(1) + "))");
    case op::exp: return write(ins, "vec4(exp2(" + sc(0) + "))");
    case op::expp:
        // The old form returns a different value in each component, and the mask picks among them.
        // For 2.5 they are 4.0, 0.5, about 5.657 and 1.0: two to the whole part, the fraction, the
        // full power and one.
        if (version_ < 20) {
            return write(ins, "vl_expp(" + sc(0) + ")");
        }
        return write(ins, "vec4(exp2(" + sc(0) + "))");
    case op::log: return write(ins, "vec4(vl_log(" + sc(0) + "))");
    case op::logp:
        // Also four different values before version 2: for 10 the exponent 3.0, the mantissa 1.25,
        // the full logarithm of about 3.322 and 1.0.
        if (version_ < 20) return write(ins, "vl_logp(" + sc(0) + ")");
        return write(ins, "vec4(vl_log(" + sc(0) + "))");
    case op::lit: return write(ins, "vl_lit(" + src(0) + ")");
    case op::dst: {
        const std::string a = src(0);
        const std::string b = src(1);
        return write(ins, "vec4(1.0, (" + a + ").y * (" + b + ").y, (" + a + ").z, (" + b + ").w)");
    }
    // The first source weighs the second against the third: 0.25 between 8 and 4 gives 0.25 * (8 -
    // 4) + 4 = 5.
    case op::lrp: {
        const std::string a = src(0);
        return write(ins, a + " * (" + src(1) + " - " + src(2) + ") + " + src(2));
    }
    case op::frc: return write(ins, "fract(" + src(0) + ")");
    case op::m4x4: return matrix(ins, 4, 4);
    case op::m4x3: return matrix(ins, 4, 3);
    case op::m3x4: return matrix(ins, 3, 4);
    case op::m3x3: return matrix(ins, 3, 3);
    case op::m3x2: return matrix(ins, 3, 2);
    case op::pow: return write(ins, "vec4(vl_pow(" + sc(0) + ", " + sc(1) + "))");
    case op::crs: return write(ins, "vec4(cross((" + src(0) + ").xyz, (" + src(1) + ").xyz), 0.0)");
    case op::sgn: return write(ins, "sign(" + src(0) + ")");
    case op::abs: return write(ins, "abs(" + src(0) + ")");
    // The length comes from xyz, but the scale applies to all four components. A zero vector stays
    // zero, because vl_rcp(0.0) is finite and zero times it is zero.
    case op::nrm: {
        const std::string a = src(0);
        return write(ins, a + " * vl_rcp(sqrt(dot((" + a + ").xyz, (" + a + ").xyz)))");
    }
    // Cosine goes to x and sine to y. Only the first source is read, so further sources an
    // instruction carries have no effect.
    case op::sincos: {
        const std::string a = sc(0);
        return write(ins, "vec4(cos(" + a + "), sin(" + a + "), 0.0, 0.0)");
    }
    case op::dp2add: {
        const Source& c = ins.sources[2];
        return write(ins, "vec4(dot((" + src(0) + ").xy, (" + src(1) + ").xy) + (" + source(c) + ")." +
                              std::string(1, components[c.component(3)]) + ")");
    }
    // mix() takes its second argument where the test holds, which is why the sources appear in
    // reverse: a first source of 0.0 or more selects source 1, and a negative one selects source
    // 2. cnd works the same way with a test of greater than 0.5.
    case op::cmp: return write(ins, "mix(" + src(2) + ", " + src(1) + ", greaterThanEqual(" + src(0) + ", vec4(0.0)))");
    case op::cnd: return write(ins, "mix(" + src(2) + ", " + src(1) + ", greaterThan(" + src(0) + ", vec4(0.5)))");
    case op::dsx: return write(ins, "dFdx(" + src(0) + ")");
    // vl_frag_pos.x is the factor that turns gl_FragCoord.y into vl_vpos.y in run(). Using it here
    // makes the derivative change sign when the vertical direction is flipped.
    case op::dsy: return write(ins, "dFdy(" + src(0) + ") * vl_frag_pos.x");
    // Emits one scalar comparison per masked component, because the operators from condition()
    // don't work component by component on vectors. Mask 0x3 gives two lines, for vl_p0.x and
    // vl_p0.y.
    case op::setp: {
        const Destination& d = ins.destination;
        const std::string a = src(0);
        const std::string b = src(1);
        for (int i = 0; i < 4; ++i) {
            if (((d.mask >> i) & 1u) == 0) continue;
            const std::string c(1, components[i]);
            line("vl_p0." + c + " = " + condition(ins.control, "(" + a + ")." + c, "(" + b + ")." + c) + ";");
        }
        return true;
    }
    default: return fail(ins, "unsupported instruction");
    }
}

// ---- texture operations --------------------------------------------------------------------

std::string Translator::sample(std::uint32_t sampler, const std::string& coords)
{
    // This bit is what makes header() declare the uniform, so a path that names a sampler without
    // setting it would yield GLSL that does not compile.
    out_.samplers |= 1u << sampler;
    return "texture(vl_sampler" + num(sampler) + ", (" + coords + ").xy)";
}

// Handles texkill for all pixel versions, hands the remaining ps_1_x operations to texture_1x(),
// and treats the later ones itself. From version 2 on the sampler is an explicit second source,
// whereas before it follows from the destination's number.
bool Translator::texture(const Instruction& ins)
{
    if (ins.opcode == op::texkill) {
        // ps_1_x looks at the first three components of the stage's coordinates; later
        // versions at all four components of the register.
        const Destination& d = ins.destination;
        if (version_ < 20) {
            // Before ps_1_4 the name of an Addr register is the variable t#, which holds a texture
            // result, so the coordinates of the stage have to be named directly.
            const std::string reg =
                version_ < 14 && d.type == RegType::Addr ? "vl_tex[" + num(d.index) + "]" : register_name(d.type, d.index, nullptr);
            line("if (any(lessThan((" + reg + ").xyz, vec3(0.0)))) discard;");
        } else {
            line("if (any(lessThan(" + register_name(d.type, d.index, nullptr) + ", vec4(0.0)))) discard;");
        }
        return true;
    }
    if (version_ < 20) return texture_1x(ins);
    const std::uint32_t sampler = ins.opcode == op::tex || ins.opcode == op::texldl || ins.opcode == op::texldd ? ins.sources[1].index : 0;
    if (ins.sources[1].type != RegType::Sampler) return fail(ins, "texture read without a sampler");
    // Checked before the shift and before the name is built, as header() declares no sampler
    // uniform from 8 up.
    if (sampler >= device_samplers) return fail(ins, "sampler beyond the device's eight");
    out_.samplers |= 1u << sampler;
    const std::string s = "vl_sampler" + num(sampler);
    const std::string a = source(ins.sources[0]);
    std::string v;
    if (ins.opcode == op::texldl) {
        v = "textureLod(" + s + ", (" + a + ").xy, (" + a + ").w)";
    } else if (ins.opcode == op::texldd) {
        v = "textureGrad(" + s + ", (" + a + ").xy, (" + source(ins.sources[2]) + ").xy, (" + source(ins.sources[3]) +
            ").xy * vec2(1.0, vl_frag_pos.x))";
    } else if ((ins.control & 1u) != 0) {
        // Control bit 1 means projection: coordinates (2, 4, 0, 2) are read at (1, 2). It is
        // tested before the bias bit, so projection wins if both are set.
        v = "texture(" + s + ", (" + a + ").xy / (" + a + ").w)";
    } else if ((ins.control & 2u) != 0) {
        // The third argument of texture() is a bias added to the mip level the hardware picks,
        // taken from w.
        v = "texture(" + s + ", (" + a + ").xy, (" + a + ").w)";
    } else {
        v = "texture(" + s + ", (" + a + ").xy)";
    }
    // The sampler's swizzle picks components of what was read.
    const Source& smp = ins.sources[1];
    if (smp.swizzle != 0xE4) {
        std::string sw = ".";
        for (int i = 0; i < 4; ++i) sw += components[smp.component(i)];
        v = "(" + v + ")" + sw;
    }
    return write(ins, v);
}

// In these versions the destination's number also names the texture stage, so m selects the
// coordinates, the sampler and the bump matrix together.
bool Translator::texture_1x(const Instruction& ins)
{
    const Destination& d = ins.destination;
    const std::uint32_t m = d.index;
    const auto tc = [&](std::uint32_t stage) { return "vl_tex[" + num(stage) + "]"; };
    if (m >= device_samplers) return fail(ins, "texture stage beyond the device's eight");
    switch (ins.opcode) {
    case op::tex:
        if (version_ == 14) {
            // texld r#, t#/r#: the stage is the destination's number.
            const Source& s = ins.sources[0];
            // ps_1_4 takes coordinates from a source register, which allows a computed r# to be
            // used; only the sampler still follows the destination.
            return write(ins, sample(m, source(s)));
        }
        return write(ins, sample(m, tc(m)));
    case op::texcoord:
        if (version_ == 14) return write(ins, "vec4((" + source(ins.sources[0]) + ").xyz, 1.0)");
        return write(ins, "vec4(clamp(" + tc(m) + ".xyz, 0.0, 1.0), 1.0)");
    case op::texbem:
    case op::texbeml: {
        const std::string n = source(ins.sources[0]);
        const std::string b = "vl_bump[" + num(m) + "]";
        // The four matrix entries are packed as x, y for the first column of offsets and z, w for
        // the second. With a matrix of (1, 2, 3, 4) and n.xy of (1, 10), u moves by 1 + 30 = 31
        // and v by 2 + 40 = 42.
        const std::string uv = tc(m) + ".xy + vec2(dot((" + n + ").xy, " + b + ".xz), dot((" + n + ").xy, " + b + ".yw))";
        std::string v = sample(m, uv);
        // Luminance scales the sampled colour, alpha included, by n.z times the scale plus the
        // offset, held to 0..1.
        if (ins.opcode == op::texbeml) {
            v = "(" + v + ") * clamp((" + n + ").z * vl_bump_luminance[" + num(m) + "].x + vl_bump_luminance[" + num(m) + "].y, 0.0, 1.0)";
        }
        return write(ins, v);
    }
    case op::bem: {
        const std::string a = source(ins.sources[0]);
        const std::string n = source(ins.sources[1]);
        const std::string b = "vl_bump[" + num(m) + "]";
        return write(ins, "vec4((" + a + ").xy + vec2(dot((" + n + ").xy, " + b + ".xz), dot((" + n + ").xy, " + b + ".yw)), 0.0, 0.0)");
    }
    // The "ar" order is alpha then red, so w becomes the horizontal coordinate and x the vertical
    // one.
    case op::texreg2ar: return write(ins, sample(m, "(" + source(ins.sources[0]) + ").wx"));
    case op::texreg2gb: return write(ins, sample(m, "(" + source(ins.sources[0]) + ").yz"));
    case op::texreg2rgb: return write(ins, sample(m, "(" + source(ins.sources[0]) + ").xy"));
    case op::texdp3tex: return write(ins, sample(m, "vec2(dot(" + tc(m) + ".xyz, (" + source(ins.sources[0]) + ").xyz), 0.0)"));
    case op::texdp3: return write(ins, "vec4(dot(" + tc(m) + ".xyz, (" + source(ins.sources[0]) + ").xyz))");
    case op::texm3x2pad:
    case op::texm3x3pad: {
        // Each pad row is a dot product kept for the instruction that ends the matrix.
        if (pad_rows_ >= 2) return fail(ins, "too many texm3x pad rows");
        // The row is stored in a global at this point, so a later write to the source register
        // cannot change it before the matrix is finished.
        line("vl_row" + num(pad_rows_) + " = dot(" + tc(m) + ".xyz, (" + source(ins.sources[0]) + ").xyz);");
        // Remembers the stage for texm3x3vspec, which takes its eye vector from the w of all three
        // stages' coordinates.
        pad_stage_[pad_rows_++] = m;
        return true;
    }
    case op::texm3x2tex:
    case op::texm3x2depth:
    case op::texm3x3tex:
    case op::texm3x3:
    case op::texm3x3spec:
    case op::texm3x3vspec: {
        const bool three = ins.opcode != op::texm3x2tex && ins.opcode != op::texm3x2depth;
        // The finishing instruction supplies the last row itself, so a three-row matrix needs two
        // pads before it and a two-row one needs one.
        if (pad_rows_ != (three ? 2u : 1u)) return fail(ins, "texm3x without its pad rows");
        // Reset so that a second matrix in the same shader starts again at vl_row0.
        pad_rows_ = 0;
        const std::string last = "dot(" + tc(m) + ".xyz, (" + source(ins.sources[0]) + ").xyz)";
        if (!three) {
            if (ins.opcode == op::texm3x2depth) {
                // Depth is the first row divided by the second, and a zero divisor gives 1.0
                // instead of an undefined result. scan() looks for this opcode by name, because
                // its destination is not the depth register.
                line("o_depth = vec4(" + last + " == 0.0 ? 1.0 : clamp(vl_row0 / " + last + ", 0.0, 1.0));");
                return write(ins, "vec4(0.0)");
            }
            return write(ins, sample(m, "vec2(vl_row0, " + last + ")"));
        }
        const std::string n = "vec3(vl_row0, vl_row1, " + last + ")";
        if (ins.opcode == op::texm3x3) return write(ins, "vec4(" + n + ", 1.0)");
        if (ins.opcode == op::texm3x3tex) return write(ins, sample(m, n));
        const std::string eye = ins.opcode == op::texm3x3spec
                                    ? "(" + source(ins.sources[1]) + ").xyz"
                                    : "vec3(" + tc(pad_stage_[0]) + ".w, " + tc(pad_stage_[1]) + ".w, " + tc(m) + ".w)";
        // Reflects the eye vector about n. Dividing by dot(n, n) makes normalising n unnecessary:
        // n of (0, 0, 2) and an eye of (1, 0, 1) give 2 * 2 / 4 * n - eye = (-1, 0, 1).
        const std::string reflected = "(2.0 * dot(" + n + ", " + eye + ") / dot(" + n + ", " + n + ") * " + n + " - " + eye + ")";
        return write(ins, sample(m, reflected));
    }
    case op::texdepth:
        // ps_1_4 takes depth as r5.x / r5.y.
        line("o_depth = vec4(r5.y == 0.0 ? 1.0 : clamp(r5.x / r5.y, 0.0, 1.0));");
        return true;
    default: return fail(ins, "unsupported texture instruction");
    }
}

// ---- flow control --------------------------------------------------------------------------

std::string Translator::condition(std::uint8_t control, const std::string& a, const std::string& b) const
{
    // The text is an unparenthesised scalar comparison, so it belongs inside an if or on the right
    // of an assignment. Control 4 gives "a < b"; a value outside 1 to 6 never holds.
    switch (control) {
    case 1: return a + " > " + b;
    case 2: return a + " == " + b;
    case 3: return a + " >= " + b;
    case 4: return a + " < " + b;
    case 5: return a + " != " + b;
    case 6: return a + " <= " + b;
    default: return "false";
    }
}

// Emits the opening and closing lines of blocks and keeps indent_ and loop_depth_ in step with
// them. There is no check for balance here: that ends match their openings is what read_bytecode()
// has to guarantee.
bool Translator::flow(const Instruction& ins)
{
    const auto sc = [&](const Source& s) { return "(" + source(s) + ")." + std::string(1, components[s.component(0)]); };
    const auto boolean = [&](const Source& s) {
        if (s.type == RegType::Predicate) {
            const std::string p = "vl_p0." + std::string(1, components[s.component(0)]);
            return s.modifier == SrcMod::Not ? "!" + p : p;
        }
        return register_name(s.type, s.index, nullptr);
    };
    switch (ins.opcode) {
    case op::if_:
        line("if (" + boolean(ins.sources[0]) + ") {");
        ++indent_;
        return true;
    case op::ifc:
        line("if (" + condition(ins.control, sc(ins.sources[0]), sc(ins.sources[1])) + ") {");
        ++indent_;
        return true;
    case op::else_:
        // The indent drops for the closing brace and rises again for the new branch, so the later
        // endif finds the depth it expects.
        --indent_;
        line("} else {");
        ++indent_;
        return true;
    case op::endif:
    case op::endrep:
        --indent_;
        line("}");
        // An endif shares this code but must leave the count alone; otherwise an endloop around it
        // would restore the wrong vl_saved_aL.
        if (ins.opcode == op::endrep) --loop_depth_;
        return true;
    case op::endloop:
        // Closes the for, then the block that saved the enclosing loop's aL.
        --indent_;
        line("}");
        // A break leaves only the inner for, so this line is still reached and the enclosing loop
        // gets its aL back.
        line("vl_aL = vl_saved_aL" + num(static_cast<std::uint32_t>(loop_depth_)) + ";");
        --indent_;
        line("}");
        --loop_depth_;
        return true;
    case op::rep: {
        // Direct3D 9 runs a loop at most 255 times.
        const std::string count = register_name(ins.sources[0].type, ins.sources[0].index, nullptr) + ".x";
        // Numbered by depth so that a nested loop does not hide the counter of the one around it.
        const std::string i = "vl_rep" + num(static_cast<std::uint32_t>(++loop_depth_));
        // The clamp also turns a negative count into zero turns. The budget stands after "&&", so
        // it is charged only when the count would allow another turn.
        line("for (int " + i + " = 0; " + i + " < clamp(" + count + ", 0, 255) && vl_budget-- > 0; ++" + i + ") {");
        ++indent_;
        return true;
    }
    case op::loop: {
        const std::string n = num(static_cast<std::uint32_t>(++loop_depth_));
        const std::string l = register_name(ins.sources[1].type, ins.sources[1].index, nullptr);
        // The extra block limits the saved aL to this loop, so two loops following each other at
        // one depth can both declare vl_saved_aL1.
        line("{");
        ++indent_;
        line("int vl_saved_aL" + n + " = vl_aL;");
        // The integer register holds the count in x, the start in y and the step in z: with (3,
        // 10, 2) the body runs with aL at 10, 12 and 14.
        line("vl_aL = " + l + ".y;");
        line("for (int vl_rep" + n + " = 0; vl_rep" + n + " < clamp(" + l + ".x, 0, 255) && vl_budget-- > 0; ++vl_rep" + n +
             ", vl_aL += " + l + ".z) {");
        ++indent_;
        return true;
    }
    case op::break_: line("break;"); return true;
    case op::breakc: line("if (" + condition(ins.control, sc(ins.sources[0]), sc(ins.sources[1])) + ") break;"); return true;
    case op::breakp: line("if (" + boolean(ins.sources[0]) + ") break;"); return true;
    case op::call: line("vl_label" + num(ins.sources[0].index) + "();"); return true;
    case op::callnz: line("if (" + boolean(ins.sources[1]) + ") vl_label" + num(ins.sources[0].index) + "();"); return true;
    case op::label:
        if (in_subroutine_) subroutines_ += "}\n";
        in_subroutine_ = true;
        // Pad rows gathered before the label belong to other code and must not complete a matrix
        // in this subroutine.
        pad_rows_ = 0;
        text_ = &subroutines_;
        indent_ = 1;
        subroutines_ += "void vl_label" + num(ins.sources[0].index) + "() {\n";
        return true;
    case op::ret:
        // The first ret outside a subroutine ends main; later code belongs to labels.
        if (in_subroutine_) {
            subroutines_ += "}\n";
            in_subroutine_ = false;
        }
        // Code after a ret is still translated, and can still be refused, but run() leaves this
        // string out of the result. The next label points text_ back at subroutines_.
        text_ = &unreachable_;
        return true;
    default: return fail(ins, "unsupported flow control");
    }
}

// Routes by opcode. The first group emits nothing, since scan() has already taken what its def and
// dcl members say. Opcodes listed nowhere fall through to arithmetic(), which refuses those it
// does not know.
bool Translator::instruction(const Instruction& ins)
{
    switch (ins.opcode) {
    case op::nop:
    case op::phase:
    case op::dcl:
    case op::def:
    case op::defi:
    case op::defb: return true;
    case op::if_:
    case op::ifc:
    case op::else_:
    case op::endif:
    case op::rep:
    case op::endrep:
    case op::loop:
    case op::endloop:
    case op::break_:
    case op::breakc:
    case op::breakp:
    case op::call:
    case op::callnz:
    case op::label:
    case op::ret: return flow(ins);
    case op::texkill:
    case op::tex:
    case op::texldl:
    case op::texldd:
    case op::texcoord:
    case op::texbem:
    case op::texbeml:
    case op::texreg2ar:
    case op::texreg2gb:
    case op::texreg2rgb:
    case op::texm3x2pad:
    case op::texm3x2tex:
    case op::texm3x3pad:
    case op::texm3x3tex:
    case op::texm3x3spec:
    case op::texm3x3vspec:
    case op::texdp3tex:
    case op::texm3x2depth:
    case op::texdp3:
    case op::texm3x3:
    case op::texdepth:
    case op::bem: return texture(ins);
    default: return arithmetic(ins);
    }
}

// ---- the stage's frame ---------------------------------------------------------------------

std::string Translator::header()
{
    std::string s = "#version 330 core\n";
    if (!pixel_) {
        s += "uniform vec4 vl_viewport;\n";
        s += pixel_centre_glsl;
        // Only inputs with a location get an attribute; a v# without one keeps its zero initial
        // value.
        for (std::uint32_t i = 0; i < input_location_.size(); ++i) {
            if (input_location_[i] >= 0) {
                s += "layout(location = " + std::to_string(input_location_[i]) + ") in vec4 vl_in" + num(i) + ";\n";
            }
        }
        s += "out vec4 vl_color0;\nout vec4 vl_color1;\nout vec4 vl_tex[8];\n";
    } else {
        s += "in vec4 vl_color0;\nin vec4 vl_color1;\nin vec4 vl_tex[8];\nout vec4 vl_frag_color;\n"
             "uniform vec2 vl_frag_pos;\n"
             "uniform vec4 vl_bump[8];\nuniform vec2 vl_bump_luminance[8];\n"
             "void vl_alpha_test(float a);\n";
        // Depends on the bits gathered while the instructions were translated, so this method has
        // to run after them.
        for (std::uint32_t i = 0; i < device_samplers; ++i) {
            if ((out_.samplers >> i) & 1u) s += "uniform sampler2D vl_sampler" + num(i) + ";\n";
        }
    }
    const char* stage = pixel_ ? "ps" : "vs";
    // The array is only as long as the highest index read requires, and the same number goes out
    // as float_constants.
    if (float_used_ > 0) s += std::string("uniform vec4 vl_") + stage + "_c[" + num(float_used_) + "];\n";
    if (int_used_ > 0) s += std::string("uniform ivec4 vl_") + stage + "_i[" + num(int_used_) + "];\n";
    if (bool_used_ > 0) s += std::string("uniform int vl_") + stage + "_b[" + num(bool_used_) + "];\n";
    // Registers: globals, so subroutines share them. Unwritten registers read as zero.
    for (std::uint32_t i = 0; i < std::max(temps_, 1u); ++i) s += "vec4 r" + num(i) + " = vec4(0.0);\n";
    // Every loop iteration of an invocation draws on one budget, so that loops nested in
    // loops from a stranger's shader cannot keep a draw busy for minutes.
    s += "int vl_budget = " + num(loop_budget) + ";\n";
    s += "ivec4 vl_a0 = ivec4(0);\nint vl_aL = 0;\nbvec4 vl_p0 = bvec4(false);\n"
         "float vl_row0 = 0.0;\nfloat vl_row1 = 0.0;\n";
    if (!pixel_) {
        for (std::uint32_t i = 0; i < input_location_.size(); ++i) s += "vec4 v" + num(i) + " = vec4(0.0);\n";
        if (version_ >= 30) {
            s += "vec4 o[12];\n";
            // The macros let a direct write to "o3" and an aL-relative write to "o[...]" reach the
            // same array element.
            for (std::uint32_t i = 0; i < 12; ++i) s += "#define o" + num(i) + " o[" + num(i) + "]\n";
        } else {
            s += "vec4 o_pos = vec4(0.0);\nvec4 o_fog = vec4(0.0);\nvec4 o_pts = vec4(0.0);\n"
                 "vec4 o_d0 = vec4(1.0);\nvec4 o_d1 = vec4(0.0);\n";
            for (int i = 0; i < 8; ++i) s += "vec4 o_t" + std::to_string(i) + " = vec4(0.0);\n";
        }
        s += "vec4 vl_input(int i) {\n";
        for (std::uint32_t i = 0; i < input_location_.size(); ++i) s += "  if (i == " + num(i) + ") return v" + num(i) + ";\n";
        s += "  return vec4(0.0);\n}\n";
    } else {
        for (int i = 0; i < 10; ++i) s += "vec4 v" + std::to_string(i) + " = vec4(0.0);\n";
        for (int i = 0; i < 8; ++i) s += "vec4 t" + std::to_string(i) + " = vec4(0.0);\n";
        s += "vec4 o_c0 = vec4(0.0);\nvec4 o_c1 = vec4(0.0);\nvec4 o_c2 = vec4(0.0);\nvec4 o_c3 = vec4(0.0);\n"
             "vec4 o_depth = vec4(0.0);\nvec4 vl_vpos = vec4(0.0);\nvec4 vl_vface = vec4(0.0);\n";
        s += "vec4 vl_input(int i) {\n";
        for (int i = 0; i < 10; ++i) s += "  if (i == " + std::to_string(i) + ") return v" + std::to_string(i) + ";\n";
        s += "  return vec4(0.0);\n}\n";
    }
    // Tests the defined constants before the uniform array, so addressed reads agree with direct
    // ones: with c5 defined, c4[a0.x] and a0.x of 1 returns the definition. An index outside the
    // array reads as zero.
    if (relative_constants_) {
        s += "vec4 vl_const(int i) {\n";
        for (std::uint32_t i = 0; i < float_defined_.size(); ++i) {
            if (float_defined_[i]) s += "  if (i == " + num(i) + ") return " + vec4_literal(float_defs_[i]) + ";\n";
        }
        s += std::string("  return i >= 0 && i < ") + num(float_used_) + " ? vl_" + stage + "_c[i] : vec4(0.0);\n}\n";
    }
    // Direct3D's arithmetic where GLSL leaves the edge cases undefined.
    s += "float vl_rcp(float x) { return x == 0.0 ? 3.4e38 : 1.0 / x; }\n"
         "float vl_log(float x) { return x == 0.0 ? -3.4e38 : log2(abs(x)); }\n"
         "float vl_pow(float x, float y) { return x == 0.0 ? (y == 0.0 ? 1.0 : 0.0) : exp2(y * log2(abs(x))); }\n"
         "vec4 vl_expp(float x) { return vec4(exp2(floor(x)), fract(x), exp2(x), 1.0); }\n"
         "vec4 vl_logp(float x) { float a = abs(x); if (a == 0.0) return vec4(-3.4e38, 1.0, -3.4e38, 1.0);\n"
         "  float e = floor(log2(a)); return vec4(e, a / exp2(e), log2(a), 1.0); }\n"
         "vec4 vl_lit(vec4 s) { float p = clamp(s.w, -128.0, 128.0);\n"
         "  return vec4(1.0, max(s.x, 0.0), s.x > 0.0 && s.y > 0.0 ? exp2(p * log2(s.y)) : 0.0, 1.0); }\n";
    return s;
}

std::string Translator::outputs()
{
    std::string s;
    if (!pixel_) {
        if (version_ >= 30) {
            // Every varying gets a value first, since GLSL leaves an unwritten one undefined in
            // the pixel stage. The declared outputs then replace these defaults.
            s += "  vec4 position = vec4(0.0);\n  vl_color0 = vec4(1.0);\n  vl_color1 = vec4(0.0);\n"
                 "  for (int i = 0; i < 8; ++i) vl_tex[i] = vec4(0.0);\n";
            for (std::uint32_t i = 0; i < output_usage_.size(); ++i) {
                const int u = output_usage_[i];
                // An output without a dcl has no semantic to route it by, so it is not passed on.
                if (u < 0) continue;
                const auto usage = static_cast<DeclUsage>(u >> 8);
                const int index = u & 0xFF;
                const std::string o = "o[" + num(i) + "]";
                if ((usage == DeclUsage::Position || usage == DeclUsage::PositionT) && index == 0)
                    s += "  position = " + o + ";\n";
                else if (usage == DeclUsage::VertexColor && index < 2)
                    s += "  vl_color" + std::to_string(index) + " = " + o + ";\n";
                else if (usage == DeclUsage::TexCoord && index < 8)
                    s += "  vl_tex[" + std::to_string(index) + "] = " + o + ";\n";
            }
            s += "  gl_Position = vl_to_gl_pixel_centres(position);\n";
        } else {
            s += "  gl_Position = vl_to_gl_pixel_centres(o_pos);\n  vl_color0 = o_d0;\n  vl_color1 = o_d1;\n";
            for (int i = 0; i < 8; ++i) s += "  vl_tex[" + std::to_string(i) + "] = o_t" + std::to_string(i) + ";\n";
        }
        return s;
    }
    // ps_1_x leaves its colour in r0; later versions in oC0.
    const std::string colour = version_ < 20 ? "r0" : "o_c0";
    s += "  vl_frag_color = " + colour + ";\n";
    // Writing depth turns off early depth tests, so only shaders that write it do.
    if (writes_depth_) s += "  gl_FragDepth = clamp(o_depth.x, 0.0, 1.0);\n";
    s += "  vl_alpha_test(vl_frag_color.a);\n";
    return s;
}

// Runs both passes and then assembles the text in the order GLSL needs: globals and helpers,
// prototypes, main, vl_main and the subroutines. out_ is filled in fully only on success, though
// samplers are already marked along the way.
bool Translator::run()
{
    scan();
    // header() declares samplers for pixel shaders alone, so a vertex texture read would refer to
    // a uniform that does not exist.
    if (!pixel_ && version_ >= 30) {
        for (const Instruction& ins : code_.instructions) {
            if (ins.opcode == op::tex || ins.opcode == op::texldl) return fail(ins, "vertex texture fetch is not provided");
        }
    }
    for (const Instruction& ins : code_.instructions) {
        if (!instruction(ins)) return false;
    }
    // Closes a subroutine that the shader ended without a ret.
    if (in_subroutine_) subroutines_ += "}\n";
    std::string s = header();
    // Subroutines are declared before main and may call each other in any order.
    for (std::uint32_t label : labels_) s += "void vl_label" + num(label) + "();\n";
    s += "void main() {\n";
    // The array is declared without an initialiser, so it is cleared here before vl_main() writes
    // to it.
    if (!pixel_ && version_ >= 30) s += "  for (int i = 0; i < 12; ++i) o[i] = vec4(0.0);\n";
    if (!pixel_) {
        for (std::uint32_t i = 0; i < input_location_.size(); ++i) {
            if (input_location_[i] >= 0) s += "  v" + num(i) + " = vl_in" + num(i) + ";\n";
        }
    } else {
        // Once a shader writes depth on some path, gl_FragDepth is assigned on every path.
        // Starting from the fragment's own depth keeps it unchanged where the shader skips its
        // write.
        s += "  o_depth = vec4(gl_FragCoord.z);\n";
        if (version_ < 30) {
            s += "  v0 = vl_color0;\n  v1 = vl_color1;\n";
        } else {
            for (std::uint32_t i = 0; i < input_usage_.size(); ++i) {
                const int u = input_usage_[i];
                if (u < 0) continue;
                const auto usage = static_cast<DeclUsage>(u >> 8);
                const int index = u & 0xFF;
                if (usage == DeclUsage::VertexColor && index < 2)
                    s += "  v" + num(i) + " = vl_color" + std::to_string(index) + ";\n";
                else if (usage == DeclUsage::TexCoord && index < 8)
                    s += "  v" + num(i) + " = vl_tex[" + std::to_string(index) + "];\n";
            }
            // vPos counts pixels from the top-left, centres on whole numbers; vFace is
            // positive for triangles clockwise on screen (Direct3D's front faces).
            s += "  vl_vpos = vec4(gl_FragCoord.x - 0.5, gl_FragCoord.y * vl_frag_pos.x + vl_frag_pos.y, 0.0, 0.0);\n"
                 "  vl_vface = vec4(gl_FrontFacing ? -1.0 : 1.0);\n";
        }
    }
    // main's body runs up to its ret; the frame's outputs follow it in a function of their own
    // so that an early ret inside main still writes them.
    s += "  vl_main();\n";
    s += outputs();
    s += "}\n";
    // vl_main holds the body (declared after the frame, prototyped here).
    std::string full = s.substr(0, s.find("void main() {"));
    // main calls vl_main() before its definition appears, so this prototype goes between the
    // globals and main. The split relies on "void main() {" occurring once in s; the prototypes of
    // the labels don't contain it.
    full += "void vl_main();\n";
    full += s.substr(s.find("void main() {"));
    full += "void vl_main() {\n" + body_ + "}\n" + subroutines_;
    out_.glsl = std::move(full);
    out_.pixel = pixel_;
    out_.version = version_;
    out_.float_constants = float_used_;
    out_.int_constants = int_used_;
    out_.bool_constants = bool_used_;
    out_.instructions = static_cast<std::uint32_t>(code_.instructions.size());
    return true;
}

}  // namespace

bool translate_to_glsl(const shader::Bytecode& code, ShaderTranslation& out, std::string& diagnostic)
{
    // The translator only adds bits to out.samplers, so the result must start empty. It is cleared
    // again on failure, because some bits may be set before an instruction is refused.
    out = ShaderTranslation{};
    diagnostic.clear();
    Translator translator(code, out, diagnostic);
    if (translator.run()) return true;
    out = ShaderTranslation{};
    return false;
}

// Defines the function that pixel shaders only prototype, which keeps the alpha comparison out of
// the translated text. The comparison is made in whole steps of 1/255, so vl_alpha_ref is on a
// scale of 0 to 255: an alpha of 0.5 becomes floor(128.0) = 128.
std::string alpha_test_glsl(std::uint8_t alpha_func)
{
    std::string s = "uniform float vl_alpha_ref;\nvoid vl_alpha_test(float alpha) {\n";
    // Stays null for values outside 1 to 7, and the function then has an empty body and lets each
    // pixel through.
    const char* test = nullptr;
    switch (alpha_func) {
    case 1: test = "false"; break;
    case 2: test = "a < vl_alpha_ref"; break;
    case 3: test = "a == vl_alpha_ref"; break;
    case 4: test = "a <= vl_alpha_ref"; break;
    case 5: test = "a > vl_alpha_ref"; break;
    case 6: test = "a != vl_alpha_ref"; break;
    case 7: test = "a >= vl_alpha_ref"; break;
    default: break;
    }
    if (test != nullptr) {
        // The test states when a pixel passes, so it is negated for the discard; with "false" no
        // pixel survives.
        s += "  float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n  if (!(" + std::string(test) + ")) discard;\n";
    }
    s += "}\n";
    return s;
}

}  // namespace gfx::detail
