// The shader token reader: what it accepts, and the bad tokens it refuses with a diagnostic.
#include "gfx/shader_bytecode.h"
#include "gfx/shader_glsl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using gfx::shader::Bytecode;
using gfx::shader::read_bytecode;
using gfx::shader::RegType;
using gfx::shader::SrcMod;

// Feeds hand-assembled token streams to read_bytecode, which returns success or failure and fills
// a Bytecode and a diagnostic. A stream starts with a version token and ends with 0x0000ffff. From
// version 2.0 on, an instruction token holds the opcode in its low half and the number of tokens
// that follow in its top byte. The tests cover a stream that is accepted, many that are refused,
// the exact nesting limits, and last the translation of accepted code to GLSL.
TEST(ShaderBytecode, ReadsAVertexShaderWithRelativeAddressingAndLoops)
{
    const std::vector<std::uint32_t> tokens = {
        0xfffe0300, 0x0002fffe, 0x12345678, 0x9abcdef0,                          // a comment of two tokens
        0x0200001f, 0x80000000, 0x900f0000,                                      // dcl_position v0
        0x0200001f, 0x80000000, 0xe00f0000,                                      // dcl_position o0
        0x05000030, 0xf00f0000, 0x00000003, 0x00000000, 0x00000001, 0x00000000,  // defi i0, 3, 0, 1, 0
        0x0200001b, 0xf0e40800, 0xf0e40000,                                      // loop aL, i0
        0x04000002, 0x800f0000, 0x80e40000, 0xa1e42000, 0xf0e40800,              // add r0, r0, -c0[aL]
        0x0000001d,                                                              // endloop
        0x02000001, 0xe00f0000, 0x90e40000,                                      // mov o0, v0
        0x0000ffff,
    };
    Bytecode code;
    std::string diagnostic;
    ASSERT_TRUE(read_bytecode(tokens, code, diagnostic)) << diagnostic;
    EXPECT_FALSE(code.pixel);
    EXPECT_EQ(code.version(), 30u);
    // Two declarations, defi, loop, add, endloop and mov. The comment and the end token are not
    // instructions, so the add has index 4.
    ASSERT_EQ(code.instructions.size(), 7u);
    const auto& add = code.instructions[4];
    EXPECT_EQ(add.sources[1].type, RegType::Const);
    // In 0xa1e42000 the bit 0x2000 marks the operand as relative, and the token after it names the
    // address register. The 1 in the top byte is the negation.
    EXPECT_TRUE(add.sources[1].relative);
    EXPECT_EQ(add.sources[1].relative_type, RegType::Loop);
    EXPECT_EQ(add.sources[1].modifier, SrcMod::Neg);
}

// Each stream is meant to break one rule and otherwise be well formed, so that the refusal can be
// put down to that rule.
TEST(ShaderBytecode, RefusesBadTokensWithADiagnostic)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> tokens;
    };
    // The lengths can be checked by hand: 0x03000014 promises three tokens where one is left,
    // 0x03000001 gives mov three although it takes two, and the comment 0x7ffffffe claims 0x7fff
    // tokens with one remaining. The vs_1_1 stream has no length in its mov, as versions before
    // 2.0 leave it out.
    const Case cases[] = {
        {"nothing", {}},
        {"not a version token", {0x12345678, 0x0000ffff}},
        {"vs_1_0", {0xfffe0100, 0x0000ffff}},
        {"ps_4_0", {0xffff0400, 0x0000ffff}},
        {"no end token", {0xfffe0101, 0x00000001, 0xc00f0000, 0x90e40000}},
        {"instruction longer than the tokens", {0xfffe0200, 0x03000014, 0xc00f0000}},
        {"length disagrees with the parameters", {0xfffe0200, 0x03000001, 0x800f0000, 0xa0e40000, 0xa0e40000, 0x0000ffff}},
        {"unknown opcode", {0xfffe0200, 0x00000031, 0x0000ffff}},
        {"temporary out of range", {0xfffe0200, 0x02000001, 0x800f0040, 0xa0e40000, 0x0000ffff}},
        {"constant out of range", {0xffff0200, 0x02000001, 0x800f0000, 0xa0e40020, 0x0000ffff}},
        {"sampler in a vs_2_0", {0xfffe0200, 0x02000001, 0x800f0000, 0xa0e40800, 0x0000ffff}},
        {"pixel opcode in a vertex shader", {0xfffe0200, 0x01000041, 0x800f0000, 0x0000ffff}},
        {"relative address in ps_2_0", {0xffff0200, 0x02000001, 0x800f0000, 0xa0e42000, 0xb0000000, 0x0000ffff}},
        {"relative address by a temporary", {0xfffe0200, 0x02000001, 0x800f0000, 0xa0e42000, 0x80000000, 0x0000ffff}},
        {"comment past the end", {0xffff0200, 0x7ffffffe, 0x0000ffff}},
        {"loop left open", {0xffff0300, 0x05000030, 0xf00f0000, 4, 0, 1, 0, 0x0200001b, 0xf0e40800, 0xf0e40000, 0x0000ffff}},
        {"endloop without loop", {0xffff0300, 0x0000001d, 0x0000ffff}},
        {"else without if", {0xffff0300, 0x0000002a, 0x0000ffff}},
        {"break outside a loop", {0xffff0300, 0x0000002c, 0x0000ffff}},
        {"call of an undefined label", {0xfffe0200, 0x01000019, 0xa0e41001, 0x0000ffff}},
        {"definition of the wrong file", {0xfffe0200, 0x05000051, 0x800f0000, 0, 0, 0, 0, 0x0000ffff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so that a diagnostic left by one cannot satisfy the check of the
        // next.
        Bytecode code;
        std::string diagnostic;
        EXPECT_FALSE(read_bytecode(c.tokens, code, diagnostic));
        EXPECT_FALSE(diagnostic.empty());
        // A refused stream must not leave the instructions read before the error behind.
        EXPECT_TRUE(code.instructions.empty());
    }
}

// Each limit is tried at its exact value, which must pass, and at one more, which must fail.
TEST(ShaderBytecode, RefusesFlowControlNestedTooDeeply)
{
    std::vector<std::uint32_t> tokens = {0xffff0300};
    const auto open = [&](int depth) {
        // Keeps only the version token, so each call builds a new stream in the same vector.
        tokens.resize(1);
        // All the blocks are opened before any is closed, so the depth reached equals the count.
        for (int i = 0; i < depth; ++i) tokens.insert(tokens.end(), {0x01000028u, 0xe0e40800u});  // if b0
        for (int i = 0; i < depth; ++i) tokens.push_back(0x0000002bu);                            // endif
        tokens.push_back(0x0000ffffu);
    };
    Bytecode code;
    std::string diagnostic;
    open(gfx::shader::max_nesting);
    EXPECT_TRUE(read_bytecode(tokens, code, diagnostic)) << diagnostic;
    open(gfx::shader::max_nesting + 1);
    EXPECT_FALSE(read_bytecode(tokens, code, diagnostic));

    // Loops have a limit of their own.
    const auto reps = [&](int depth) {
        tokens.resize(1);
        for (int i = 0; i < depth; ++i) tokens.insert(tokens.end(), {0x01000026u, 0xf0e40000u});  // rep i0
        for (int i = 0; i < depth; ++i) tokens.push_back(0x00000027u);                            // endrep
        tokens.push_back(0x0000ffffu);
    };
    reps(gfx::shader::max_loop_nesting);
    EXPECT_TRUE(read_bytecode(tokens, code, diagnostic)) << diagnostic;
    // The stream is balanced and differs from the accepted one only by one more level, so depth is
    // the reason for the refusal.
    reps(gfx::shader::max_loop_nesting + 1);
    EXPECT_FALSE(read_bytecode(tokens, code, diagnostic));
}

// c1 is defined inside the shader and c0 is not, so c0 has to come from outside while c1 can be
// written as a literal.
TEST(ShaderGlsl, TranslationDefinesAndDeclaresOnlyWhatTheShaderReads)
{
    // def carries its four values as the bit patterns of floats: 0x3f800000 is 1.0.
    const std::vector<std::uint32_t> tokens = {
        0xffff0200, 0x05000051, 0xa00f0001, 0x3f800000, 0x00000000, 0x00000000, 0x3f800000,  // def c1, 1, 0, 0, 1
        0x03000002, 0x800f0000, 0xa0e40000, 0xa0e40001,                                      // add r0, c0, c1
        0x02000001, 0x800f0800, 0x80e40000,                                                  // mov oC0, r0
        0x0000ffff,
    };
    Bytecode code;
    std::string diagnostic;
    // Translation works on the instructions read here, so a failure must stop the test.
    ASSERT_TRUE(read_bytecode(tokens, code, diagnostic));
    gfx::detail::ShaderTranslation t;
    ASSERT_TRUE(gfx::detail::translate_to_glsl(code, t, diagnostic)) << diagnostic;
    EXPECT_EQ(t.float_constants, 2u);  // c0 and c1 declared, c1 read as its definition
    EXPECT_NE(t.glsl.find("vec4(1.0, 0.0, 0.0, 1.0)"), std::string::npos);
    // Finding no such text shows that c1 is not also read from the uniform array.
    EXPECT_EQ(t.glsl.find("vl_ps_c[1]"), std::string::npos);
    EXPECT_EQ(t.samplers, 0u);
}

}  // namespace
