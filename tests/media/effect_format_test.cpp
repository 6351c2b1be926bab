/*
 * Feeds effect source text to media::parse_effect and checks what comes back: a description of the
 * effect, or no description and a message that names the line. One large text covers parameters,
 * states, samplers and programs, a table of small mistakes fixes the messages, and the last test
 * looks at how shared GLSL blocks are joined. No graphics device takes part, so GLSL is examined
 * here only as text.
 */
#include "media/effect_format.h"

#include <gtest/gtest.h>

namespace {

// The span takes its length from the string, so the terminating null is not handed to the parser
// and an empty string arrives as zero bytes.
std::optional<media::EffectDesc> parse(const std::string& text, std::string& error)
{
    return media::parse_effect(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

const char* const two_technique_effect = R"(
// Parameters become uniforms of every program.
float strength = 0.5;
float2 Offset;
float4 Colors[2] = 1, 0, 0, 1, 0, 1, 0, 1;
float4x4 WorldViewProj;
texture Mask;

glsl {
    vec4 tint(vec4 c) { return c * Colors[0]; }   /* a } in a comment */
}

technique Main {
    pass P0 {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = invsrcalpha;
        AlphaRef = 0x80;
        sampler Mask { AddressU = Clamp; MinFilter = Linear; }
        fragment {
            void main() { if (true) { vl_FragColor = tint(texture(Mask, vl_TexCoord0)); } }
        }
    }
    pass {
        CullMode = None;
        vertex { void main() { gl_Position = WorldViewProj * vec4(vl_Position.xyz, 1.0); } }
        fragment { void main() { vl_FragColor = vec4(strength); } }
    }
}
technique MainFX { pass { fragment { void main() { vl_FragColor = vec4(1.0); } } } }
)";

TEST(EffectFormat, ParsesParametersStatesSamplersAndPrograms)
{
    std::string error;
    const auto desc = parse(two_technique_effect, error);
    ASSERT_TRUE(desc) << error;
    ASSERT_EQ(desc->params.size(), 5u);
    EXPECT_EQ(desc->params[0].name, "strength");
    EXPECT_EQ(desc->params[0].initial, std::vector<float>{0.5f});
    EXPECT_EQ(desc->params[2].array_size, 2u);
    // Two elements of four floats make 8, so the initial values written for Colors fill the array
    // exactly.
    EXPECT_EQ(media::floats_of(desc->params[2]), 8u);
    EXPECT_EQ(desc->params[2].initial.size(), 8u);
    EXPECT_EQ(desc->params[4].type, media::EffectParamType::Texture);
    EXPECT_NE(desc->shared_glsl.find("vec4 tint"), std::string::npos);
    // The closing brace inside the comment must not end the block, and the comment itself stays in
    // the kept text.
    EXPECT_NE(desc->shared_glsl.find("a } in a comment"), std::string::npos);
    ASSERT_EQ(desc->techniques.size(), 2u);
    const media::TechniqueDesc& main = desc->techniques[0];
    EXPECT_EQ(main.name, "Main");
    ASSERT_EQ(main.passes.size(), 2u);
    // Pairs of state number and value, in the order the pass writes them: AlphaBlendEnable is 27,
    // SrcBlend 19, DestBlend 20, AlphaRef 24. The lower-case invsrcalpha must still give 6.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> states = {{27, 1}, {19, 5}, {20, 6}, {24, 0x80}};
    ASSERT_EQ(main.passes[0].render_states.size(), states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(main.passes[0].render_states[i].state, states[i].first);
        EXPECT_EQ(main.passes[0].render_states[i].value, states[i].second);
    }
    ASSERT_EQ(main.passes[0].samplers.size(), 1u);
    EXPECT_EQ(main.passes[0].samplers[0].texture, "Mask");
    EXPECT_EQ(main.passes[0].samplers[0].states.size(), 2u);
    EXPECT_TRUE(main.passes[0].vertex_program.empty());
    // The braces of the inner if have to be counted, or the program would stop at the first
    // closing one.
    EXPECT_NE(main.passes[0].fragment_program.find("if (true) {"), std::string::npos);
    EXPECT_EQ(main.passes[0].fragment_line, 20);
    EXPECT_NE(main.passes[1].vertex_program.find("WorldViewProj"), std::string::npos);
}

TEST(EffectFormat, MistakesAreReportedWithTheirLine)
{
    // Messages are compared whole, so rewording one in the parser breaks its case here. Lines
    // count from 1, also for an empty text.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "line 1: the effect has no technique"},
        {"float x;\nfloat x;", "line 2: parameter 'x' declared twice"},
        {"double d;", "line 1: unknown parameter type 'double'"},
        {"float2 v = 1, 2, 3;", "line 1: too many initial values for 'v'"},
        {"float a[0];", "line 1: array size must be 1 to 256"},
        {"technique T {\n pass { Wobble = 1; fragment { } } }", "line 2: unknown render state 'Wobble'"},
        {"technique T {\n pass {\n CullMode = Sideways; } }", "line 3: 'Sideways' is not a value of CullMode"},
        {"technique T { pass { CullMode = None; } }", "line 1: pass has no fragment program"},
        {"technique T { pass { fragment { void main() {} ", "line 1: GLSL block is not closed"},
        {"technique T { pass { sampler Nope { } fragment { x } } }", "line 1: sampler names 'Nope', which is not a texture parameter"},
        {"float vl_x;", "line 1: names starting with vl_ are reserved"},
        {"technique T { }", "line 1: technique 'T' has no pass"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(EffectFormat, EverySharedGlslBlockKeepsItsOwnLineNumbers)
{
    // Blocks are joined in order; compiler messages must still name the effect file's lines,
    // so each block starts from the line it is written on.
    const std::string text =
        "glsl {\n float a() { return 1.0; }\n}\n"
        "technique T { pass { fragment { void main() {} } } }\n"
        "glsl { float b() { return 2.0; } }\n";
    std::string error;
    const auto desc = parse(text, error);
    ASSERT_TRUE(desc) << error;
    EXPECT_EQ(desc->shared_glsl_line, 1);
    const auto first = desc->shared_glsl.find("float a()");
    const auto marker = desc->shared_glsl.find("#line 5\n");
    const auto second = desc->shared_glsl.find("float b()");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(marker, std::string::npos);
    EXPECT_LT(first, marker);
    // The marker is 8 characters long; after it comes the single space that follows the brace, so
    // float b() begins one character further on.
    EXPECT_EQ(marker + std::string("#line 5\n").size(), second - 1);  // the block's text starts after its brace
}

}  // namespace
