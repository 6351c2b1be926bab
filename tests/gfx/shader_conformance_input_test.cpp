// Ported from Wine's Direct3D 9 conformance tests (dlls/d3d9/tests/visual.c;
// LGPL-2.1-or-later, test data only): how vertex declarations feed the fixed-function stage and
// vertex shaders (data types, missing and mismatched inputs, varyings no one wrote), with the
// originals' geometry and the colours Direct3D 9 draws, on each kind of target.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "gfx/device.h"
#include "shader_conformance_fixture.h"

namespace {

using gfx::Color;
using gfx::DeclType;
using gfx::DeclUsage;
using gfx::VertexElement;
using gfx_test::element;
using gfx_test::full_quad;
using gfx_test::Probe;
using gfx_test::quarters;
using gfx_test::ShaderConformance;
namespace results = platform::results;

using InputTest = ShaderConformance;

// ---- fixed-function declarations -----------------------------------------------------------------

struct Float3 {
    // Twelve bytes without padding, so whatever follows it in a vertex struct starts at byte 12.
    // The declarations below rely on that when they place the colour at offset 12.
    float x, y, z;
};

// Builds four declarations that differ only in the type of the colour at byte 12, then draws one
// quarter of the target with each, three times over. The probes have tolerance 0, so each
// conversion must land on the exact channel value.
TEST_P(InputTest, FixedFunctionReadsDiffuseOfEveryColourType)
{
    // Sixteen bytes, shared by the D3DCOLOR and UBYTE4N quarters: the same dword is read by two
    // rules, and only the declared type decides which.
    struct ColourVertex {
        Float3 position;
        std::uint32_t diffuse;
    };
    struct ShortVertex {
        Float3 position;
        std::uint16_t colour[4];
    };
    struct FloatVertex {
        Float3 position;
        float colour[4];
    };
    // D3DCOLOR bottom-left, UBYTE4N top-left (bytes 00 ff ff 00), USHORT4N bottom-right, FLOAT4
    // top-right.
    static constexpr ColourVertex d3dcolor[] = {
        {{-1, -1, 0.1f}, 0x00ffff00}, {{-1, 0, 0.1f}, 0x00ffff00}, {{0, -1, 0.1f}, 0x00ffff00}, {{0, 0, 0.1f}, 0x00ffff00}};
    // The dword equals the one in d3dcolor but is read in memory order: bytes 00 ff ff 00 become
    // red 0, green 1, blue 1, hence cyan. As a D3DCOLOR the same value is 0xAARRGGBB, so red and
    // green are full and the quarter is yellow.
    static constexpr ColourVertex ubyte4n[] = {
        {{-1, 0, 0.1f}, 0x00ffff00}, {{-1, 1, 0.1f}, 0x00ffff00}, {{0, 0, 0.1f}, 0x00ffff00}, {{0, 1, 0.1f}, 0x00ffff00}};
    // Components run red, green, blue, alpha, and 0xffff normalises to 1, so {0, 0, 0xffff,
    // 0xffff} is pure blue.
    static constexpr ShortVertex ushort4n[] = {{{0, -1, 0.1f}, {0, 0, 0xffff, 0xffff}},
                                               {{0, 0, 0.1f}, {0, 0, 0xffff, 0xffff}},
                                               {{1, -1, 0.1f}, {0, 0, 0xffff, 0xffff}},
                                               {{1, 0, 0.1f}, {0, 0, 0xffff, 0xffff}}};
    static constexpr FloatVertex float4[] = {
        {{0, 0, 0.1f}, {1, 0, 0, 0}}, {{0, 1, 0.1f}, {1, 0, 0, 0}}, {{1, 0, 0.1f}, {1, 0, 0, 0}}, {{1, 1, 0.1f}, {1, 0, 0, 0}}};
    // One quarter's draw. stride is the size of one vertex and bytes that of the whole array,
    // which the vertex buffer pass copies; for FLOAT4 they are 28 and 112.
    struct Case {
        DeclType type;
        const void* vertices;
        std::uint32_t stride;
        std::uint32_t bytes;
    };
    // The index here is also the index into declarations, so the two must keep the same order.
    const Case cases[] = {
        {DeclType::D3DColor, d3dcolor, sizeof(ColourVertex), sizeof d3dcolor},
        {DeclType::UByte4N, ubyte4n, sizeof(ColourVertex), sizeof ubyte4n},
        {DeclType::UShort4N, ushort4n, sizeof(ShortVertex), sizeof ushort4n},
        {DeclType::Float4, float4, sizeof(FloatVertex), sizeof float4},
    };
    // Clip space y points up while pixel y points down, so the quarter drawn from y = -1 to 0 is
    // probed at row 360. The order is free, as a probe is tied to its quarter only by position:
    // blue is USHORT4N, cyan UBYTE4N, yellow D3DCOLOR, red FLOAT4.
    static constexpr Probe probes[] = {{480, 360, 0x0000ff, 0}, {160, 120, 0x00ffff, 0}, {160, 360, 0xffff00, 0}, {480, 120, 0xff0000, 0}};
    // The device is handed raw pointers, so these owners have to outlive all three passes below.
    std::shared_ptr<gfx::VertexDeclaration> declarations[4];
    for (int i = 0; i < 4; ++i) {
        const VertexElement elements[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                          element(12, cases[i].type, DeclUsage::VertexColor), gfx::decl_end};
        declarations[i] = declaration(elements);
        // The helper records a failed creation but carries on and returns what it has, so the test
        // stops here before a null declaration could be drawn with.
        ASSERT_NE(declarations[i], nullptr);
    }
    std::shared_ptr<gfx::VertexBuffer> buffer;
    // One buffer serves all four quarters, so it takes the size of the largest array: float4 has 4
    // x 28 = 112 bytes, against 80 for ushort4n and 64 for the two dword colours. A case with a
    // larger vertex would need a larger buffer.
    ASSERT_EQ(device().create_vertex_buffer(sizeof float4, 0, 0, gfx::Pool::Managed, buffer), results::ok);

    // From user memory, from a vertex buffer, and again with specular on while the declaration
    // has no specular colour (which then reads as black and adds nothing).
    for (const char* how : {"user memory", "vertex buffer", "specular"}) {
        SCOPED_TRACE(how);
        // The text is compared, since two equal string literals need not share an address.
        const bool from_buffer = std::strcmp(how, "vertex buffer") == 0;
        // Set in every pass, not just the last, so the first two do not depend on the state they
        // inherit.
        device().set_render_state(gfx::RenderState::SpecularEnable, std::strcmp(how, "specular") == 0 ? 1 : 0);
        // White is none of the four expected colours, so a quarter that was not drawn fails its
        // probe.
        clear(0xffffffff);
        for (int i = 0; i < 4; ++i) {
            device().set_vertex_declaration(declarations[i].get());
            if (from_buffer) {
                void* bits = nullptr;
                // Every quarter overwrites the buffer from byte 0, so a draw must use the contents
                // as they stood when it was issued. The assertion also keeps memcpy from writing
                // through a null pointer if the lock fails.
                ASSERT_EQ(buffer->lock(0, cases[i].bytes, &bits, 0), results::ok);
                std::memcpy(bits, cases[i].vertices, cases[i].bytes);
                ASSERT_EQ(buffer->unlock(), results::ok);
                // The stride varies between the quarters (16, 16, 20 and 28 bytes), so the stream
                // is bound again for each one even though the buffer is the same.
                ASSERT_EQ(device().set_stream_source(0, buffer.get(), 0, cases[i].stride), results::ok);
                ASSERT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2), results::ok);
            } else {
                ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, cases[i].vertices, cases[i].stride),
                          results::ok);
            }
        }
        // Read once per pass, after all four quarters are down, because the probes cover the whole
        // target.
        expect(probes);
    }
    device().set_render_state(gfx::RenderState::SpecularEnable, 0);
}

// Draws positions alone over a blue clear. White has to come from the default diffuse colour, as
// neither the vertices nor the clear supply it.
TEST_P(InputTest, FixedFunctionWithoutAColourDrawsWhite)
{
    static constexpr VertexElement elements[] = {element(0, DeclType::Float3, DeclUsage::Position), gfx::decl_end};
    const auto no_colour = declaration(elements);
    device().set_vertex_declaration(no_colour.get());
    (void)device().clear(gfx::clear::target, 0xff0000ff, 0.0f, 0);
    // Twelve floats at three per vertex make four vertices, so two triangles. This overload keeps
    // the declaration set above, whereas the one that takes an FVF would set a vertex format
    // first.
    draw_strip(quarters[0], 3);
    expect(160, 360, 0xffffff, 0);
}

// Gives x and y as pixel positions through a declaration rather than an FVF, then probes around
// all four corners to show that no transform or viewport scaling was applied.
TEST_P(InputTest, PretransformedPositionFromADeclarationIsInPixels)
{
    // Twenty bytes: the four position floats fill bytes 0 to 15, which is why the declaration puts
    // the colour at offset 16.
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t diffuse;
    };
    // Strip order is top-left, top-right, bottom-left, bottom-right, with y growing downwards. The
    // quad spans x 90 to 570 and y 110 to 300, leaving a margin of the 640 x 480 target to probe
    // on every side.
    static constexpr Vertex quad[] = {
        {90, 110, 0.1f, 2, 0x00ffff00}, {570, 110, 0.1f, 2, 0x00ffff00}, {90, 300, 0.1f, 2, 0x00ffff00}, {570, 300, 0.1f, 2, 0x00ffff00}};
    // The PositionT usage marks the position as already transformed; the Float4 type alone would
    // not.
    static constexpr VertexElement elements[] = {element(0, DeclType::Float4, DeclUsage::PositionT),
                                                 element(16, DeclType::D3DColor, DeclUsage::VertexColor), gfx::decl_end};
    const auto positiont = declaration(elements);
    std::shared_ptr<gfx::VertexBuffer> buffer;
    ASSERT_EQ(device().create_vertex_buffer(sizeof quad, 0, 0, gfx::Pool::Managed, buffer), results::ok);
    void* bits = nullptr;
    ASSERT_EQ(buffer->lock(0, sizeof quad, &bits, 0), results::ok);
    std::memcpy(bits, quad, sizeof quad);
    ASSERT_EQ(buffer->unlock(), results::ok);
    device().set_vertex_declaration(positiont.get());
    ASSERT_EQ(device().set_stream_source(0, buffer.get(), 0, sizeof(Vertex)), results::ok);
    (void)device().clear(gfx::clear::target, 0xff0000ff, 0.0f, 0);
    ASSERT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2), results::ok);
    // Each corner: only the pixel inside the quad is yellow.
    static constexpr Probe probes[] = {
        {88, 108, 0x0000ff, 0},  {92, 108, 0x0000ff, 0},  {88, 112, 0x0000ff, 0},  {92, 112, 0xffff00, 0},
        {568, 108, 0x0000ff, 0}, {572, 108, 0x0000ff, 0}, {568, 112, 0xffff00, 0}, {572, 112, 0x0000ff, 0},
        {88, 298, 0x0000ff, 0},  {92, 298, 0xffff00, 0},  {88, 302, 0x0000ff, 0},  {92, 302, 0x0000ff, 0},
        {568, 298, 0xffff00, 0}, {572, 298, 0x0000ff, 0}, {568, 302, 0x0000ff, 0}, {572, 302, 0x0000ff, 0},
    };
    // The probes sit two pixels to either side of each edge: around the corner (90, 110) they are
    // x 88 and 92, y 108 and 112. That keeps them clear of the rounding at the edge itself, yet a
    // quad shifted or scaled by more than a couple of pixels changes at least one of them.
    expect(probes);
}

// ---- vertex shader inputs -------------------------------------------------------------------------

// The same functions in vs_1_1, vs_2_0 and vs_3_0 (which writes o0 and o1 and needs a ps_3_0
// reading colour 0).
struct InputShaders {
    // Goes into the failure trace, so a failed probe tells which shader version drew it.
    const char* name;
    // Its first token doubles as the version of the whole row: the tests compare it with
    // 0xfffe0300 to decide whether a pixel shader is needed. All three functions in a row must
    // therefore be of one version.
    std::span<const std::uint32_t> swapped;          // oD0 = texcoord0 - texcoord1
    std::span<const std::uint32_t> texcoord_colour;  // oD0 = texcoord0
    std::span<const std::uint32_t> colour_colour;    // oD0 = c0 * colour0
};

// v1 is copied to r1 first because a vs_1_1 instruction can read only one input register, so v1
// and v2 cannot both be operands of the subtraction.
constexpr std::uint32_t swapped_1[] = {
    0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000,  // dcl_position v0
    0x0000001f, 0x80000005, 0x900f0001,              // dcl_texcoord0 v1
    0x0000001f, 0x80010005, 0x900f0002,              // dcl_texcoord1 v2
    0x00000001, 0xc00f0000, 0x90e40000,              // mov oPos, v0
    0x00000001, 0x800f0001, 0x90e40001,              // mov r1, v1
    0x00000002, 0xd00f0000, 0x80e40001, 0x91e40002,  // sub oD0, r1, v2
    0x0000ffff,
};
// From version 2.0 an instruction token carries the number of tokens that follow it in its top
// byte: 0x02000001 takes two and 0x03000002 three, where vs_1_1 has 0x00000001 and 0x00000002.
// Adding or dropping an operand means changing that count too.
constexpr std::uint32_t swapped_2[] = {
    0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x0200001f, 0x80000005, 0x900f0001, 0x0200001f, 0x80010005, 0x900f0002, 0x02000001,
    0xc00f0000, 0x90e40000, 0x02000001, 0x800f0001, 0x90e40001, 0x03000002, 0xd00f0000, 0x80e40001, 0x91e40002, 0x0000ffff,
};
// vs_3_0 has no oPos or oD0. Its outputs are generic registers, and the declarations of o0 and o1
// are what make them the position and the colour.
constexpr std::uint32_t swapped_3[] = {
    0xfffe0300, 0x0200001f, 0x80000000, 0xe00f0000,  // dcl_position o0
    0x0200001f, 0x8000000a, 0xe00f0001,              // dcl_color o1
    0x0200001f, 0x80000000, 0x900f0000,              // dcl_position v0
    0x0200001f, 0x80000005, 0x900f0001,              // dcl_texcoord0 v1
    0x0200001f, 0x80010005, 0x900f0002,              // dcl_texcoord1 v2
    0x02000001, 0xe00f0000, 0x90e40000,              // mov o0, v0
    0x02000001, 0x800f0001, 0x90e40001,              // mov r1, v1
    0x03000002, 0xe00f0001, 0x80e40001, 0x91e40002,  // sub o1, r1, v2
    0x0000ffff,
};
constexpr std::uint32_t texcoord_colour_1[] = {
    0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x0000001f, 0x80000005, 0x900f0001,  // dcl_position v0, dcl_texcoord v1
    0x00000001, 0xc00f0000, 0x90e40000, 0x00000001, 0xd00f0000, 0x90e40001,              // mov oPos, v0; mov oD0, v1
    0x0000ffff,
};
constexpr std::uint32_t texcoord_colour_2[] = {
    0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x0200001f, 0x80000005, 0x900f0001,
    0x02000001, 0xc00f0000, 0x90e40000, 0x02000001, 0xd00f0000, 0x90e40001, 0x0000ffff,
};
constexpr std::uint32_t texcoord_colour_3[] = {
    0xfffe0300, 0x0200001f, 0x80000000, 0xe00f0000, 0x0200001f, 0x8000000a, 0xe00f0001,  // dcl_position o0, dcl_color o1
    0x0200001f, 0x80000000, 0x900f0000, 0x0200001f, 0x80000005, 0x900f0001,              // dcl_position v0, dcl_texcoord v1
    0x02000001, 0xe00f0000, 0x90e40000, 0x02000001, 0xe00f0001, 0x90e40001,              // mov o0, v0; mov o1, v1
    0x0000ffff,
};
// The factor c0 comes from the test, which lets one function both scale whole-number inputs down
// and pass normalised colours through. c0 has to be set before each draw that needs a different
// scale.
constexpr std::uint32_t colour_colour_1[] = {
    0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x0000001f, 0x8000000a, 0x900f0001,  // dcl_position v0, dcl_color v1
    0x00000001, 0xc00f0000, 0x90e40000,                                                  // mov oPos, v0
    0x00000005, 0xd00f0000, 0xa0e40000, 0x90e40001,                                      // mul oD0, c0, v1
    0x0000ffff,
};
constexpr std::uint32_t colour_colour_2[] = {
    0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x0200001f, 0x8000000a, 0x900f0001, 0x02000001,
    0xc00f0000, 0x90e40000, 0x03000005, 0xd00f0000, 0xa0e40000, 0x90e40001, 0x0000ffff,
};
constexpr std::uint32_t colour_colour_3[] = {
    0xfffe0300, 0x0200001f, 0x80000000, 0xe00f0000, 0x0200001f, 0x8000000a, 0xe00f0001, 0x0200001f, 0x80000000, 0x900f0000, 0x0200001f,
    0x8000000a, 0x900f0001, 0x02000001, 0xe00f0000, 0x90e40000, 0x03000005, 0xe00f0001, 0xa0e40000, 0x90e40001,  // mul o1, c0, v1
    0x0000ffff,
};
// Its input is v0 while the vertex shaders write o1. The two are joined by their common usage,
// colour 0, and not by register number.
constexpr std::uint32_t colour_ps_3[] = {
    0xffff0300, 0x0200001f, 0x8000000a, 0x900f0000,  // dcl_color0 v0
    0x02000001, 0x800f0800, 0x90e40000,              // mov oC0, v0
    0x0000ffff,
};

// The spans refer to the namespace-scope arrays above, which live as long as the program, so the
// rows own nothing and cannot dangle.
const InputShaders input_shaders[] = {
    {"vs_1_1", swapped_1, texcoord_colour_1, colour_colour_1},
    {"vs_2_0", swapped_2, texcoord_colour_2, colour_colour_2},
    {"vs_3_0", swapped_3, texcoord_colour_3, colour_colour_3},
};

// One shader computes texcoord0 - texcoord1 over four declarations that feed those coordinates in
// order, with the second absent, swapped, and with the indices shifted by one. If inputs were
// bound by position in the declaration, the swapped quad would come out like the first one.
TEST_P(InputTest, VertexShaderInputsBindBySemanticNotByOrder)
{
    // x, y, z, then two FLOAT4 coordinates.
    static constexpr float quad1[] = {
        -1, -1, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0, -1, 0, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0,
        0,  -1, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0, 0,  0, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0,
    };
    // Only the first coordinate is declared for this quad. The last four floats of each vertex are
    // skipped by the stride of 11, and texcoord1 is left unfed: (1, 0, 0, 0) - 0 is red.
    static constexpr float quad2[] = {
        0, -1, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0,
        1, -1, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0,
    };
    // The first coordinate is fed as texcoord1, so the result is 0 - (-1, 0, 0, 0), red. The
    // second goes to texcoord2, which the shader does not read; its values differ from corner to
    // corner, so reading them by mistake would alter the colour.
    static constexpr float quad3[] = {
        -1, 0, 0.1f, -1, 0, 0, 0, 1, -1, 0, 0, -1, 1, 0.1f, -1, 0, 0, 0, 0,  -1, 1, 0,
        0,  0, 0.1f, -1, 0, 0, 0, 1, 0,  0, 0, 0,  1, 0.1f, -1, 0, 0, 0, -1, 0,  0, 0,
    };
    // Holds the same coordinates as quad1, but its declaration swaps their indices. The difference
    // becomes (0, -1, 0.5, 0) - (1, 0, 1, 0) = (-1, -1, -0.5, 0), which clamps to black.
    static constexpr float quad4[] = {
        0, 0, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0, 0, 1, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0,
        1, 0, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0, 1, 1, 0.1f, 1, 0, 1, 0, 0, -1, 0.5f, 0,
    };
    static constexpr VertexElement two[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                            element(12, DeclType::Float4, DeclUsage::TexCoord, 0),
                                            element(28, DeclType::Float4, DeclUsage::TexCoord, 1), gfx::decl_end};
    static constexpr VertexElement right_order[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                                    element(12, DeclType::Float4, DeclUsage::TexCoord, 1),
                                                    element(28, DeclType::Float4, DeclUsage::TexCoord, 0), gfx::decl_end};
    static constexpr VertexElement one[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                            element(12, DeclType::Float4, DeclUsage::TexCoord, 0), gfx::decl_end};
    static constexpr VertexElement wrong_index[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                                    element(12, DeclType::Float4, DeclUsage::TexCoord, 1),
                                                    element(28, DeclType::Float4, DeclUsage::TexCoord, 2), gfx::decl_end};
    const auto decl_two = declaration(two);
    const auto decl_right_order = declaration(right_order);
    const auto decl_one = declaration(one);
    const auto decl_wrong_index = declaration(wrong_index);
    const auto ps = pixel_shader(colour_ps_3);
    for (const InputShaders& shaders : input_shaders) {
        SCOPED_TRACE(shaders.name);
        const auto vs = vertex_shader(shaders.swapped);
        device().set_vertex_shader(vs.get());
        // A vs_3_0 shader has to be paired with a ps_3_0 one. For the older versions a null pixel
        // shader leaves the fixed-function stage to output the diffuse colour.
        device().set_pixel_shader(shaders.swapped.front() == 0xfffe0300 ? ps.get() : nullptr);
        clear(0xffff0000);
        device().set_vertex_declaration(decl_two.get());
        draw_strip(quad1, 11);
        device().set_vertex_declaration(decl_one.get());
        draw_strip(quad2, 11);
        device().set_vertex_declaration(decl_right_order.get());
        draw_strip(quad4, 11);
        device().set_vertex_declaration(decl_wrong_index.get());
        draw_strip(quad3, 11);
        // Inputs the declaration does not feed read as zero (Direct3D 9 allows zero or the
        // last value read; this device gives zero): texcoord1 in quad 2, texcoord0 in quad 3.
        static constexpr Probe probes[] = {{160, 360, 0xffff80}, {480, 360, 0xff0000}, {160, 120, 0xff0000}, {480, 160, 0x000000, 0}};
        // The first quad gives (1, 0, 1, 0) - (0, -1, 0.5, 0) = (1, 1, 0.5, 0). Half of 255 is
        // 127.5, which may round to 7f or 80, so that probe needs the default tolerance of 1; the
        // clamped black of the swapped quad is exact.
        expect(probes);
    }
}

// Draws the same dword as a D3DCOLOR coordinate, as UBYTE4 and as a D3DCOLOR colour, and a FLOAT4
// colour beside them, each in its own quarter, then repeats a draw with the colour left out of the
// declaration.
TEST_P(InputTest, VertexShaderInputsConvertEachDataType)
{
    struct ColourVertex {
        Float3 position;
        std::uint32_t colour;
    };
    // Makes a strip one clip-space unit on a side, a quarter of the target, with (x, y) as its
    // bottom-left corner. All four vertices carry one colour, so the interpolation adds nothing to
    // the result.
    const auto quad = [](float x, float y) {
        return std::array<ColourVertex, 4>{{{{x, y, 0.1f}, 0x00ff8040},
                                            {{x, y + 1, 0.1f}, 0x00ff8040},
                                            {{x + 1, y, 0.1f}, 0x00ff8040},
                                            {{x + 1, y + 1, 0.1f}, 0x00ff8040}}};
    };
    // Seven floats per vertex: position, then a yellow whose alpha is 0 on the left edge and 1 on
    // the right. The probes ignore alpha, so the quarter still reads as one colour.
    static constexpr float quad4_colour[] = {
        0, 0, 0.1f, 1, 1, 0, 0, 0, 1, 0.1f, 1, 1, 0, 0, 1, 0, 0.1f, 1, 1, 0, 1, 1, 1, 0.1f, 1, 1, 0, 1,
    };
    static constexpr VertexElement texcoord_colour[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                                        element(12, DeclType::D3DColor, DeclUsage::TexCoord), gfx::decl_end};
    static constexpr VertexElement colour_colour[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                                      element(12, DeclType::D3DColor, DeclUsage::VertexColor), gfx::decl_end};
    static constexpr VertexElement colour_ubyte[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                                     element(12, DeclType::UByte4, DeclUsage::VertexColor), gfx::decl_end};
    static constexpr VertexElement colour_float[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                                     element(12, DeclType::Float4, DeclUsage::VertexColor), gfx::decl_end};
    static constexpr VertexElement no_colour[] = {element(0, DeclType::Float3, DeclUsage::Position), gfx::decl_end};
    // Brings UBYTE4's whole numbers into colour range. The dword 0x00ff8040 lies in memory as 40
    // 80 ff 00, so red is 64 / 256 = 0.25, green 0.5 and blue 255 / 256. Blue then comes out as
    // 254 rather than 255, within the probe's tolerance of 1.
    static constexpr float normalise[4] = {1.0f / 256, 1.0f / 256, 1.0f / 256, 1.0f / 256};
    static constexpr float unit[4] = {1, 1, 1, 1};
    const auto decl_texcoord_colour = declaration(texcoord_colour);
    const auto decl_colour_colour = declaration(colour_colour);
    const auto decl_colour_ubyte = declaration(colour_ubyte);
    const auto decl_colour_float = declaration(colour_float);
    const auto decl_no_colour = declaration(no_colour);
    const auto ps = pixel_shader(colour_ps_3);
    // The quarters are bottom-left, bottom-right and top-left; quad4_colour fills the top-right.
    const auto q1 = quad(-1, -1);
    const auto q2 = quad(0, -1);
    const auto q3 = quad(-1, 0);
    for (const InputShaders& shaders : input_shaders) {
        SCOPED_TRACE(shaders.name);
        const auto texcoord_vs = vertex_shader(shaders.texcoord_colour);
        const auto colour_vs = vertex_shader(shaders.colour_colour);
        device().set_pixel_shader(shaders.swapped.front() == 0xfffe0300 ? ps.get() : nullptr);
        clear(0xff0000ff);
        // A D3DCOLOR read as a coordinate is (r, g, b, a) as a colour is.
        device().set_vertex_shader(texcoord_vs.get());
        device().set_vertex_declaration(decl_texcoord_colour.get());
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, q1.data(), sizeof(ColourVertex)), results::ok);
        // UBYTE4 gives the bytes in memory order as whole numbers.
        device().set_vertex_shader(colour_vs.get());
        // Constants stay set from draw to draw, so this scale applies until c0 is set to one again
        // below. Without that reset the two normalised colours that follow would be drawn almost
        // black.
        device().set_vertex_shader_constant_f(0, normalise, 1);
        device().set_vertex_declaration(decl_colour_ubyte.get());
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, q2.data(), sizeof(ColourVertex)), results::ok);
        device().set_vertex_shader_constant_f(0, unit, 1);
        device().set_vertex_declaration(decl_colour_colour.get());
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, q3.data(), sizeof(ColourVertex)), results::ok);
        device().set_vertex_declaration(decl_colour_float.get());
        draw_strip(quad4_colour, 7);
        static constexpr Probe probes[] = {{160, 360, 0xff8040}, {480, 360, 0x4080ff}, {160, 120, 0xff8040}, {480, 160, 0xffff00}};
        expect(probes);

        // A colour input the declaration lacks reads as zero.
        device().set_vertex_declaration(decl_no_colour.get());
        clear(0xff0000ff);
        draw_strip(full_quad, 3);
        expect(160, 360, 0x000000);
        // Unbinds the shader before its owner goes out of scope at the end of the pass.
        device().set_vertex_shader(nullptr);
    }
}

// ---- varyings no one wrote ---------------------------------------------------------------------------

TEST_P(InputTest, VaryingsNoOneWroteReadAsDirect3DLeavesThem)
{
    static constexpr std::uint32_t vs1[] = {0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x00000001, 0xc00f0000, 0x90e40000, 0x0000ffff};
    // Each output is written through an x-only mask, so y and z keep their defaults. For the
    // diffuse colour that gives (0.5, 1, 1), expected as 7fffff; for the specular colour and the
    // coordinate (0.5, 0, 0), expected as 7f0000.
    static constexpr std::uint32_t vs1_partial[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000,                          // dcl_position v0
        0x00000051, 0xa00f0000, 0x3f000000, 0x3f000000, 0x3f000000, 0x3f000000,  // def c0, 0.5, 0.5, 0.5, 0.5
        0x00000001, 0xc00f0000, 0x90e40000,                                      // mov oPos, v0
        0x00000001, 0xd0010000, 0xa0e40000,                                      // mov oD0.x, c0
        0x00000001, 0xd0010001, 0xa0e40000,                                      // mov oD1.x, c0
        0x00000001, 0xe0010000, 0xa0e40000,                                      // mov oT0.x, c0
        0x0000ffff,
    };
    static constexpr std::uint32_t vs2[] = {0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x02000001, 0xc00f0000, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t vs2_partial[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x05000051, 0xa00f0000, 0x3f000000, 0x3f000000,
        0x3f000000, 0x3f000000, 0x02000001, 0xc00f0000, 0x90e40000, 0x02000001, 0xd0010000, 0xa0e40000,
        0x02000001, 0xd0010001, 0xa0e40000, 0x02000001, 0xe0010000, 0xa0e40000, 0x0000ffff,
    };
    static constexpr std::uint32_t vs3[] = {0xfffe0300, 0x0200001f, 0x80000000, 0x900f0000, 0x0200001f, 0x80000000,
                                            0xe00f0000, 0x02000001, 0xe00f0000, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t vs3_partial[] = {
        0xfffe0300, 0x0200001f, 0x80000000, 0x900f0000,                          // dcl_position v0
        0x0200001f, 0x80000000, 0xe00f0000,                                      // dcl_position o0
        0x0200001f, 0x8000000a, 0xe00f0001,                                      // dcl_color0 o1
        0x0200001f, 0x8001000a, 0xe00f0002,                                      // dcl_color1 o2
        0x0200001f, 0x80000005, 0xe00f0003,                                      // dcl_texcoord0 o3
        0x05000051, 0xa00f0000, 0x3f000000, 0x3f000000, 0x3f000000, 0x3f000000,  // def c0, 0.5, 0.5, 0.5, 0.5
        0x02000001, 0xe00f0000, 0x90e40000,                                      // mov o0, v0
        0x02000001, 0xe0010001, 0xa0e40000,                                      // mov o1.x, c0
        0x02000001, 0xe0010002, 0xa0e40000,                                      // mov o2.x, c0
        0x02000001, 0xe0010003, 0xa0e40000,                                      // mov o3.x, c0
        0x0000ffff,
    };
    static constexpr std::uint32_t ps1_diffuse[] = {0xffff0101, 0x00000001, 0x800f0000, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t ps1_specular[] = {0xffff0101, 0x00000001, 0x800f0000, 0x90e40001, 0x0000ffff};
    static constexpr std::uint32_t ps1_texcoord[] = {0xffff0101, 0x00000040, 0xb00f0000, 0x00000001, 0x800f0000, 0xb0e40000, 0x0000ffff};
    static constexpr std::uint32_t ps2_diffuse[] = {0xffff0200, 0x0200001f, 0x80000000, 0x900f0000,
                                                    0x02000001, 0x800f0800, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t ps2_specular[] = {0xffff0200, 0x0200001f, 0x80000000, 0x900f0001,
                                                     0x02000001, 0x800f0800, 0x90e40001, 0x0000ffff};
    static constexpr std::uint32_t ps2_texcoord[] = {0xffff0200, 0x0200001f, 0x80000000, 0xb00f0000,
                                                     0x02000001, 0x800f0800, 0xb0e40000, 0x0000ffff};
    // In ps_3_0 an input register has no fixed role, so the declaration names what it reads:
    // colour 1 here, coordinate 0 in the next shader. Both usages match outputs that vs3_partial
    // declares and vs3 does not.
    static constexpr std::uint32_t ps3_specular[] = {0xffff0300, 0x0200001f, 0x8001000a, 0x900f0001,
                                                     0x02000001, 0x800f0800, 0x90e40001, 0x0000ffff};
    static constexpr std::uint32_t ps3_texcoord[] = {0xffff0300, 0x0200001f, 0x80000005, 0x900f0000,
                                                     0x02000001, 0x800f0800, 0x90e40000, 0x0000ffff};
    struct Case {
        std::span<const std::uint32_t> vs;  // empty: fixed function
        // Empty means no pixel shader, so the fixed-function stage supplies the pixel.
        std::span<const std::uint32_t> ps;
        Color expected;  // red, green, blue: Direct3D's alpha here differs between drivers
    };
    // A diffuse colour no one wrote is white, a specular colour or coordinate zero; a partly
    // written one keeps what was written (0.5 in red).
    const Case cases[] = {
        {vs1, {}, 0xffffff},
        {{}, ps1_texcoord, 0x000000},
        {{}, ps2_texcoord, 0x000000},
        {vs1, ps1_diffuse, 0xffffff},
        {vs1, ps1_specular, 0x000000},
        {vs1, ps1_texcoord, 0x000000},
        {vs2, ps2_diffuse, 0xffffff},
        {vs2, ps2_specular, 0x000000},
        {vs2, ps2_texcoord, 0x000000},
        {vs3, ps3_specular, 0x000000},
        {vs3, ps3_texcoord, 0x000000},
        {vs1_partial, {}, 0x7fffff},
        {vs1_partial, ps1_diffuse, 0x7fffff},
        {vs1_partial, ps1_specular, 0x7f0000},
        {vs1_partial, ps1_texcoord, 0x7f0000},
        {vs2_partial, ps2_diffuse, 0x7fffff},
        {vs2_partial, ps2_specular, 0x7f0000},
        {vs2_partial, ps2_texcoord, 0x7f0000},
        {vs3_partial, ps3_specular, 0x7f0000},
        {vs3_partial, ps3_texcoord, 0x7f0000},
    };
    // Both triangles of the quad are drawn whichever way they wind, so culling cannot be the cause
    // of a failure.
    device().set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The trace is the index into cases, so inserting a row renumbers those after it.
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // Both branches yield a shared_ptr, so an empty span ends as a null pointer in the calls
        // below and selects the fixed-function stage. Setting both stages every time also drops
        // the shaders of the previous case.
        const auto vs = c.vs.empty() ? nullptr : vertex_shader(c.vs);
        const auto ps = c.ps.empty() ? nullptr : pixel_shader(c.ps);
        device().set_vertex_shader(vs.get());
        device().set_pixel_shader(ps.get());
        (void)device().clear(gfx::clear::target, 0xff00ff00, 0.0f, 0);
        // The format holds a position and nothing else, so any colour or coordinate must come from
        // the vertex shader or from a default. The clear to green matches no expected colour,
        // which exposes a draw that did not happen.
        draw_strip(gfx::fvf::xyz, full_quad, 3);
        // One probe is enough: every vertex yields the same varyings, so the colour is constant
        // across the quad.
        expect(320, 240, c.expected);
    }
}

// Runs each test above once per kind of target, and target_name labels the runs.
INSTANTIATE_TEST_SUITE_P(Targets, InputTest, gfx_test::all_targets(), gfx_test::target_name);

}  // namespace
