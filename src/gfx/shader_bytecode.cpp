// Index: register files | parameter tokens | instruction shapes | the reader.
#include "gfx/shader_bytecode.h"

#include <cstdio>

namespace gfx::shader {

namespace {

// Compared with the whole token, not just the opcode half.
constexpr std::uint32_t end_token = 0x0000FFFFu;

// Offsets count 32-bit tokens from the version token, not bytes, as in "token 0: no version
// token". `snprintf` cuts a long text to the buffer.
std::string at(std::uint32_t offset, const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "token %u: %s", offset, what);
    return text;
}

}  // namespace

// ---- register files ------------------------------------------------------------------------

std::uint32_t register_count(const Bytecode& code, RegType type)
{
    // The result is an exclusive bound on the register index. A file that does not exist in this
    // kind and version has 0 registers, so `check_register` refuses even index 0. Versions compare
    // as two digits, such as 14 for ps_1_4.
    const std::uint32_t v = code.version();
    if (!code.pixel) {
        switch (type) {
        case RegType::Temp: return 32;
        case RegType::Input: return 16;
        case RegType::Const: return 256;
        case RegType::Addr: return 1;
        case RegType::RastOut: return v < 30 ? 3 : 0;
        case RegType::AttrOut: return v < 30 ? 2 : 0;
        // From version 30 on, position, colour and coordinate outputs share this one file of 12,
        // which is why `RastOut` and `AttrOut` drop to 0 there.
        case RegType::Output: return v < 30 ? 8 : 12;
        case RegType::ConstInt:
        case RegType::ConstBool: return v >= 20 ? 16 : 0;
        case RegType::Loop:
        case RegType::Predicate: return v >= 20 ? 1 : 0;
        case RegType::Label: return v >= 20 ? 2048 : 0;
        case RegType::Sampler: return v >= 30 ? 4 : 0;
        default: return 0;
        }
    }
    switch (type) {
    case RegType::Temp: return v < 14 ? 2 : v < 20 ? 6 : 32;
    case RegType::Input: return v < 30 ? 2 : 10;
    case RegType::Const: return v < 20 ? 8 : v < 30 ? 32 : 224;
    // Pixel shaders reuse the address register's type number for texture coordinates.
    // `relative_address` therefore accepts `Addr` as an address register in vertex shaders only.
    case RegType::Addr: return v < 14 ? 4 : v < 20 ? 6 : v < 30 ? 8 : 0;  // t#
    case RegType::Sampler: return v >= 20 ? 16 : 0;
    case RegType::ColorOut: return v >= 20 ? 4 : 0;
    case RegType::DepthOut: return v >= 20 ? 1 : 0;
    case RegType::ConstInt:
    case RegType::ConstBool: return v >= 20 ? 16 : 0;
    case RegType::Loop: return v >= 30 ? 1 : 0;
    case RegType::Predicate: return v >= 21 ? 1 : 0;
    case RegType::Label: return v >= 21 ? 2048 : 0;
    case RegType::MiscType: return v >= 30 ? 2 : 0;
    default: return 0;
    }
}

namespace {

// ---- parameter tokens ----------------------------------------------------------------------

RegType register_type(std::uint32_t token) { return static_cast<RegType>(((token >> 28) & 7u) | ((token >> 8) & 0x18u)); }

// Reads the stream in one forward pass. `run` takes opcode tokens and hands them to `instruction`,
// which pulls parameters through `destination` and `source`; all of them advance the shared
// `pos_`. `flow` then checks block structure before the instruction is stored. A false return
// means a diagnostic is set and reading stops, with no attempt to resume.
class Reader {
public:
    // Keeps references and a view of the tokens, so all three arguments must outlive the reader.
    // The diagnostic must start empty, or `fail` would keep the old text.
    Reader(std::span<const std::uint32_t> tokens, Bytecode& code, std::string& diagnostic)
        : tokens_(tokens), code_(code), diagnostic_(diagnostic)
    {
    }

    bool run();

private:
    bool fail(std::uint32_t offset, const char* what)
    {
        // The first message wins, so the innermost cause is kept. Returning false lets callers
        // fail in one statement.
        if (diagnostic_.empty()) diagnostic_ = at(offset, what);
        return false;
    }
    bool next(std::uint32_t& token)
    {
        // `limit_` is at most the size of the stream, so this one test guards both the end of the
        // instruction and the end of the tokens.
        if (pos_ >= limit_) return fail(pos_, "parameter runs past the instruction");
        token = tokens_[pos_++];
        return true;
    }
    bool check_register(RegType type, std::uint32_t index, std::uint32_t offset)
    {
        if (index >= register_count(code_, type)) return fail(offset, "register index out of range");
        return true;
    }
    bool relative_address(Source& s, std::uint32_t offset);
    bool source(Source& s);
    bool destination(Destination& d);
    bool instruction(std::uint32_t token);
    bool flow(const Instruction& ins);

    std::span<const std::uint32_t> tokens_;
    Bytecode& code_;
    std::string& diagnostic_;
    // Starts past the version token, which `run` reads directly.
    std::size_t pos_ = 1;
    std::size_t limit_ = 0;               // end of the current instruction
    std::vector<std::uint16_t> nesting_;  // opcodes of the open loop, rep and if blocks
    // Label numbers in order of definition, kept to refuse duplicates.
    std::vector<std::uint32_t> labels_;
    // Targets of `call` and `callnz`, checked at the end token because a subroutine may be defined
    // after its call.
    std::vector<std::uint32_t> called_;
};

// The caller must have set `s.type`, since the rules depend on the register being indexed. Below
// version 20 this consumes no token; from 20 on it consumes one.
bool Reader::relative_address(Source& s, std::uint32_t offset)
{
    s.relative = true;
    if (code_.version() < 20) {
        // vs_1_1 addresses constants by a0.x, with no token of its own.
        if (code_.pixel || s.type != RegType::Const) return fail(offset, "relative addressing not allowed here");
        s.relative_type = RegType::Addr;
        s.relative_component = 0;
        return true;
    }
    std::uint32_t token = 0;
    if (!next(token)) return false;
    const RegType type = register_type(token);
    const std::uint32_t index = token & 0x7FFu;
    const bool address = (type == RegType::Addr && !code_.pixel) || type == RegType::Loop;
    // There is a single a0 and a single aL, so a nonzero index can't be valid.
    if ((token & 0x80000000u) == 0 || !address || index != 0) return fail(offset, "bad relative address register");
    if (code_.pixel && code_.version() < 30) return fail(offset, "relative addressing not allowed here");
    // Constants take a0 or aL; inputs (vs_3_0 and ps_3_0) and outputs take aL only.
    const bool allowed = s.type == RegType::Const || ((s.type == RegType::Input || s.type == RegType::Output) && code_.version() >= 30);
    if (!allowed || (s.type != RegType::Const && type != RegType::Loop)) return fail(offset, "relative addressing not allowed here");
    s.relative_type = type;
    // Only the lowest two swizzle bits count, since one component supplies the offset: a swizzle
    // of 0x55 (yyyy) gives 1, the y component.
    s.relative_component = static_cast<std::uint8_t>((token >> 16) & 3u);
    return true;
}

bool Reader::source(Source& s)
{
    // Taken before `next` advances, so a message names the parameter itself and not the token
    // after it.
    const auto offset = static_cast<std::uint32_t>(pos_);
    std::uint32_t token = 0;
    if (!next(token)) return false;
    // Bit 31 marks parameter tokens. In shader model 1, which has no lengths, this is also what
    // catches an instruction with too few parameters, because the next opcode or the end token has
    // the bit clear.
    if ((token & 0x80000000u) == 0) return fail(offset, "expected a source parameter");
    // The type is split over the token: bits 28-30 hold its low three bits, bits 11-12 its high
    // two. For 0xA0E40803 that is 2 + 8 = type 10, with index 3, swizzle 0xE4 (xyzw) and modifier
    // 0.
    s.type = register_type(token);
    s.index = token & 0x7FFu;
    s.swizzle = static_cast<std::uint8_t>((token >> 16) & 0xFFu);
    const std::uint32_t modifier = (token >> 24) & 0xFu;
    // Four bits can hold values beyond the last enumerator, so the range is tested before the
    // cast.
    if (modifier > static_cast<std::uint32_t>(SrcMod::Not)) return fail(offset, "unknown source modifier");
    s.modifier = static_cast<SrcMod>(modifier);
    if (!check_register(s.type, s.index, offset)) return false;
    // Bit 13 asks for relative addressing. The check above covers the base index alone; the
    // address register's value is known only when the shader runs.
    if ((token & 0x2000u) != 0 && !relative_address(s, offset)) return false;
    return true;
}

bool Reader::destination(Destination& d)
{
    const auto offset = static_cast<std::uint32_t>(pos_);
    std::uint32_t token = 0;
    if (!next(token)) return false;
    if ((token & 0x80000000u) == 0) return fail(offset, "expected a destination parameter");
    d.type = register_type(token);
    d.index = token & 0x7FFu;
    d.mask = static_cast<std::uint8_t>((token >> 16) & 0xFu);
    // Only the saturate bit is kept; the other three modifier bits are read past without an error.
    const std::uint32_t modifiers = (token >> 20) & 0xFu;
    d.saturate = (modifiers & 1u) != 0;
    const std::uint32_t shift = (token >> 24) & 0xFu;
    // The shift is a signed four-bit number: 1 stays 1 (times two), 15 becomes -1 (half), 13
    // becomes -3. Values 4 to 12 map to 4..7 or -8..-4 and are refused below.
    d.shift = static_cast<std::int8_t>(shift < 8 ? shift : static_cast<int>(shift) - 16);
    if (d.shift > 3 || d.shift < -3) return fail(offset, "bad result shift");
    if (!check_register(d.type, d.index, offset)) return false;
    if ((token & 0x2000u) != 0) {
        // vs_3_0 outputs may be addressed by aL.
        if (code_.pixel || code_.version() < 30 || d.type != RegType::Output) return fail(offset, "relative addressing not allowed here");
        // A scratch source lets the same rules check the address token. Only the flag is carried
        // over, because an output can be indexed by aL alone.
        Source address;
        address.type = d.type;
        if (!relative_address(address, offset)) return false;
        d.relative = true;
    }
    return true;
}

// ---- instruction shapes --------------------------------------------------------------------

struct Shape {
    // Stays false for an opcode missing from the table, which `instruction` reports, except for
    // `dcl` and the `def` family that it parses itself.
    bool known = false;
    bool destination = false;
    std::uint8_t sources = 0;
};

// The parameters of an opcode in a version (shader model 1 has no instruction lengths).
Shape shape(std::uint16_t opcode, const Bytecode& code)
{
    // The version matters for just three opcodes: `sincos`, `texcoord` and `tex`.
    const std::uint32_t v = code.version();
    switch (opcode) {
    case op::nop:
    case op::ret:
    case op::endloop:
    case op::endrep:
    case op::else_:
    case op::endif:
    case op::break_:
    case op::phase: return {true, false, 0};
    case op::mov:
    case op::rcp:
    case op::rsq:
    case op::exp:
    case op::log:
    case op::lit:
    case op::frc:
    case op::abs:
    case op::nrm:
    case op::mova:
    case op::expp:
    case op::logp:
    case op::dsx:
    case op::dsy:
    case op::texbem:
    case op::texbeml:
    case op::texreg2ar:
    case op::texreg2gb:
    case op::texm3x2pad:
    case op::texm3x2tex:
    case op::texm3x3pad:
    case op::texm3x3tex:
    case op::texm3x3vspec:
    case op::texreg2rgb:
    case op::texdp3tex:
    case op::texm3x2depth:
    case op::texdp3:
    case op::texm3x3: return {true, true, 1};
    case op::add:
    case op::sub:
    case op::mul:
    case op::dp3:
    case op::dp4:
    case op::min:
    case op::max:
    case op::slt:
    case op::sge:
    case op::dst:
    case op::m4x4:
    case op::m4x3:
    case op::m3x4:
    case op::m3x3:
    case op::m3x2:
    case op::pow:
    case op::crs:
    case op::texm3x3spec:
    case op::bem:
    case op::setp:
    case op::texldl: return {true, true, 2};
    case op::mad:
    case op::lrp:
    case op::sgn:
    case op::cnd:
    case op::cmp:
    case op::dp2add: return {true, true, 3};
    // From version 20 on, `instruction` replaces this count with one worked out from the
    // instruction's length.
    case op::sincos: return {true, true, static_cast<std::uint8_t>(v >= 30 ? 1 : 3)};
    case op::texldd: return {true, true, 4};
    // The label number arrives as a source parameter; `flow` reads it from `sources[0]`, also for
    // `callnz`, whose condition comes second.
    case op::call:
    case op::rep:
    case op::if_:
    case op::label:
    case op::breakp: return {true, false, 1};
    case op::callnz:
    case op::loop:
    case op::ifc:
    case op::breakc: return {true, false, 2};
    // Both name their single register in the destination position, even though `texkill` only
    // reads it.
    case op::texkill:
    case op::texdepth: return {true, true, 0};
    case op::texcoord: return {true, true, static_cast<std::uint8_t>(v == 14 ? 1 : 0)};
    // Before 1.4 the destination t# implies both stage and coordinates; 1.4 adds a coordinate
    // source, and 2.0 adds the sampler as a second one.
    case op::tex: return {true, true, static_cast<std::uint8_t>(v < 14 ? 0 : v == 14 ? 1 : 2)};
    default: return {};
    }
}

// The range test relies on the numeric order of the opcodes. `expp`, `logp` and `def` fall inside
// that range but are valid in vertex shaders, so they are taken out again.
bool pixel_only(std::uint16_t opcode)
{
    return (opcode >= op::texcoord && opcode <= op::texdepth && opcode != op::expp && opcode != op::logp && opcode != op::def) ||
           opcode == op::cmp || opcode == op::bem || opcode == op::dsx || opcode == op::dsy || opcode == op::phase || opcode == op::texldd;
}

// ---- the reader ----------------------------------------------------------------------------

bool Reader::flow(const Instruction& ins)
{
    // Runs after the parameters are parsed, because labels and calls need `sources[0]`. `nesting_`
    // is a stack whose back is the innermost open block.
    switch (ins.opcode) {
    case op::loop:
    case op::rep:
    case op::if_:
    case op::ifc: {
        if (nesting_.size() >= static_cast<std::size_t>(max_nesting)) return fail(ins.offset, "flow control nested too deeply");
        std::size_t loops = 0;
        // Loops have their own, separate limit, so they are counted apart from the ifs that
        // surround them.
        for (std::uint16_t open : nesting_) loops += open == op::loop || open == op::rep ? 1 : 0;
        if ((ins.opcode == op::loop || ins.opcode == op::rep) && loops >= static_cast<std::size_t>(max_loop_nesting)) {
            return fail(ins.offset, "loops nested too deeply");
        }
        // An `ifc` is recorded as a plain `if_`, so `else` and `endif` have one opening opcode to
        // look for.
        nesting_.push_back(ins.opcode == op::ifc ? op::if_ : ins.opcode);
        return true;
    }
    case op::else_:
        if (nesting_.empty() || nesting_.back() != op::if_) return fail(ins.offset, "else outside an if");
        // Replacing the entry keeps the depth unchanged and makes a second `else` for the same
        // block fail the test above.
        nesting_.back() = op::else_;
        return true;
    case op::endif:
        if (nesting_.empty() || (nesting_.back() != op::if_ && nesting_.back() != op::else_)) return fail(ins.offset, "endif without if");
        nesting_.pop_back();
        return true;
    case op::endloop:
    case op::endrep:
        // The closing opcode must match the kind that was opened: `endrep` does not close a
        // `loop`.
        if (nesting_.empty() || nesting_.back() != (ins.opcode == op::endloop ? op::loop : op::rep)) {
            return fail(ins.offset, "loop end without its loop");
        }
        nesting_.pop_back();
        return true;
    case op::break_:
    case op::breakc:
    case op::breakp:
        // The whole stack is searched, not just its back, because a break usually sits in an if
        // within the loop.
        for (std::uint16_t open : nesting_) {
            if (open == op::loop || open == op::rep) return true;
        }
        return fail(ins.offset, "break outside a loop");
    case op::label:
        // Subroutines begin at the top level; a label inside an open block would split that block
        // between two bodies.
        if (!nesting_.empty()) return fail(ins.offset, "label inside a block");
        for (std::uint32_t l : labels_) {
            if (l == ins.sources[0].index) return fail(ins.offset, "label defined twice");
        }
        labels_.push_back(ins.sources[0].index);
        return true;
    case op::ret:
        if (!nesting_.empty()) return fail(ins.offset, "ret inside a block");
        return true;
    case op::call:
    case op::callnz: called_.push_back(ins.sources[0].index); return true;
    default: return true;
    }
}

// `pos_` already points past the opcode token, hence the -1 for the offset. On success it stands
// at the next instruction, which is what the loop in `run` expects.
bool Reader::instruction(std::uint32_t token)
{
    Instruction ins;
    ins.offset = static_cast<std::uint32_t>(pos_ - 1);
    ins.opcode = static_cast<std::uint16_t>(token & 0xFFFFu);
    ins.control = static_cast<std::uint8_t>((token >> 16) & 0xFFu);
    ins.predicated = (token & 0x10000000u) != 0;
    ins.coissue = (token & 0x40000000u) != 0;
    const Shape s = shape(ins.opcode, code_);
    if (!s.known && ins.opcode != op::dcl && ins.opcode != op::def && ins.opcode != op::defi && ins.opcode != op::defb) {
        return fail(ins.offset, "unknown opcode");
    }
    if ((pixel_only(ins.opcode) && !code_.pixel) || (ins.opcode == op::mova && code_.pixel)) {
        return fail(ins.offset, "opcode not allowed in this kind of shader");
    }
    const bool sized = code_.version() >= 20;
    if (sized) {
        const std::size_t length = (token >> 24) & 0xFu;
        // `pos_` does not exceed the size here, so the subtraction cannot wrap.
        if (length > tokens_.size() - pos_) return fail(ins.offset, "instruction runs past the end");
        limit_ = pos_ + length;
    } else {
        // Without a length the stream is the only bound, and the table in `shape` decides where
        // the instruction ends.
        limit_ = tokens_.size();
    }
    // Predication starts with shader model 2, and `setp` writes the predicate itself, so it can't
    // depend on one.
    if (ins.predicated && (code_.version() < 20 || ins.opcode == op::setp)) return fail(ins.offset, "bad predication");

    if (ins.opcode == op::dcl) {
        std::uint32_t d = 0;
        if (!next(d)) return false;
        // The usage token precedes the register. 0x80010005, for example, gives usage 5 and usage
        // index 1, which is texture coordinate 1. The sampler type is read in any case; which
        // field applies depends on the register declared.
        ins.declaration.usage = static_cast<std::uint8_t>(d & 0x1Fu);
        ins.declaration.usage_index = static_cast<std::uint8_t>((d >> 16) & 0xFu);
        ins.declaration.sampler_type = static_cast<std::uint8_t>((d >> 27) & 0xFu);
        ins.has_destination = true;
        if (!destination(ins.destination)) return false;
    } else if (ins.opcode == op::def || ins.opcode == op::defi || ins.opcode == op::defb) {
        ins.has_destination = true;
        if (!destination(ins.destination)) return false;
        const RegType expected = ins.opcode == op::def ? RegType::Const : ins.opcode == op::defi ? RegType::ConstInt : RegType::ConstBool;
        if (ins.destination.type != expected) return fail(ins.offset, "definition of the wrong register file");
        const int count = ins.opcode == op::defb ? 1 : 4;
        for (int i = 0; i < count; ++i) {
            // Values are raw bits and skip the bit 31 test: -1.0 is 0xBF800000 and would look like
            // a parameter. Consuming them here also stops a value equal to the end token from
            // ending the shader.
            if (!next(ins.values[static_cast<std::size_t>(i)])) return false;
        }
    } else {
        ins.has_destination = s.destination;
        if (s.destination && !destination(ins.destination)) return false;
        // The predicate token sits between the destination and the ordinary sources, so reading it
        // later would shift every source by one.
        if (ins.predicated && !source(ins.predicate)) return false;
        std::uint8_t count = s.sources;
        if (sized && ins.opcode == op::sincos) {
            // vs_2_0/ps_2_0 carry two constant sources that vs_3_0 dropped; take what is there.
            count = pos_ + 1 < limit_ ? 3 : 1;
        }
        ins.source_count = count;
        for (std::uint8_t i = 0; i < count; ++i) {
            if (!source(ins.sources[i])) return false;
        }
        if (ins.predicated && ins.predicate.type != RegType::Predicate) return fail(ins.offset, "bad predicate register");
    }
    // Catches surplus parameters, which would otherwise be read as the next opcode.
    if (sized && pos_ != limit_) return fail(ins.offset, "instruction length does not match its parameters");
    if (!flow(ins)) return false;
    if (code_.instructions.size() >= max_tokens) return fail(ins.offset, "too many instructions");
    code_.instructions.push_back(ins);
    return true;
}

bool Reader::run()
{
    if (tokens_.empty()) return fail(0, "no version token");
    if (tokens_.size() > max_tokens) return fail(0, "too many tokens");
    const std::uint32_t version = tokens_[0];
    // The upper half tells the kind and the lower half holds major and minor: 0xFFFF0200 is a
    // pixel shader, version 2.0.
    const std::uint32_t kind = version >> 16;
    if (kind != 0xFFFEu && kind != 0xFFFFu) return fail(0, "not a shader version token");
    code_.pixel = kind == 0xFFFFu;
    code_.major = static_cast<std::uint8_t>((version >> 8) & 0xFFu);
    code_.minor = static_cast<std::uint8_t>(version & 0xFFu);
    const std::uint32_t v = code_.version();
    // The limit on `minor` keeps it to one digit, so that 1.10 cannot pass for 2.0 in the combined
    // number.
    const bool supported = code_.minor < 10 &&
                           (code_.pixel ? (v >= 11 && v <= 14) || v == 20 || v == 21 || v == 30 : v == 11 || v == 20 || v == 21 || v == 30);
    if (!supported) return fail(0, "unsupported shader version");
    while (pos_ < tokens_.size()) {
        const std::uint32_t token = tokens_[pos_++];
        // Reading stops at the first end token; whatever follows it is ignored.
        if (token == end_token) {
            if (!nesting_.empty()) return fail(static_cast<std::uint32_t>(pos_ - 1), "flow control block left open");
            for (std::uint32_t label : called_) {
                bool found = false;
                for (std::uint32_t l : labels_) found = found || l == label;
                if (!found) return fail(static_cast<std::uint32_t>(pos_ - 1), "call of a label that is not defined");
            }
            return true;
        }
        if ((token & 0xFFFFu) == op::comment) {
            // The length counts the tokens after this one: 0x0003FFFE skips three. They are not
            // examined, so a comment may contain any value, even one that looks like the end
            // token.
            const std::size_t length = (token >> 16) & 0x7FFFu;
            if (length > tokens_.size() - pos_) return fail(static_cast<std::uint32_t>(pos_ - 1), "comment runs past the end");
            pos_ += length;
            continue;
        }
        // A parameter where an opcode should be means, in shader model 1, that the previous
        // instruction had more parameters than its shape allows.
        if ((token & 0x80000000u) != 0) return fail(static_cast<std::uint32_t>(pos_ - 1), "expected an instruction");
        if (!instruction(token)) return false;
    }
    // Running out of tokens is an error even when every instruction was well formed.
    return fail(static_cast<std::uint32_t>(pos_), "no end token");
}

}  // namespace

// The reader fills `out` as it goes, so a failure clears it again and the caller sees no half-read
// shader, only the diagnostic.
bool read_bytecode(std::span<const std::uint32_t> tokens, Bytecode& out, std::string& diagnostic)
{
    out = Bytecode{};
    diagnostic.clear();
    Reader reader(tokens, out, diagnostic);
    if (reader.run()) return true;
    out = Bytecode{};
    return false;
}

}  // namespace gfx::shader
