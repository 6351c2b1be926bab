// Ported from Wine's Direct3D 9 conformance tests (dlls/d3d9/tests/visual.c;
// LGPL-2.1-or-later, test data only): how vertex declarations feed the fixed-function stage and
// vertex shaders (data types, missing and mismatched inputs, varyings no one wrote), with the
// originals' geometry and the colours Direct3D 9 draws, on each kind of target.
#include <gtest/gtest.h>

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
using gfx_test::full_quad;
using gfx_test::Probe;
using gfx_test::quarter_centres;
using gfx_test::quarters;
using gfx_test::ShaderConformance;
namespace results = platform::results;

constexpr VertexElement element(std::uint16_t offset, DeclType type, DeclUsage usage, std::uint8_t index = 0)
{
    return {0, offset, static_cast<std::uint8_t>(type), 0, static_cast<std::uint8_t>(usage), index};
}

using InputTest = ShaderConformance;

// ---- fixed-function declarations -----------------------------------------------------------------

struct Float3 {
    float x, y, z;
};

TEST_P(InputTest, FixedFunctionReadsDiffuseOfEveryColourType)
{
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
    static constexpr ColourVertex ubyte4n[] = {
        {{-1, 0, 0.1f}, 0x00ffff00}, {{-1, 1, 0.1f}, 0x00ffff00}, {{0, 0, 0.1f}, 0x00ffff00}, {{0, 1, 0.1f}, 0x00ffff00}};
    static constexpr ShortVertex ushort4n[] = {{{0, -1, 0.1f}, {0, 0, 0xffff, 0xffff}},
                                               {{0, 0, 0.1f}, {0, 0, 0xffff, 0xffff}},
                                               {{1, -1, 0.1f}, {0, 0, 0xffff, 0xffff}},
                                               {{1, 0, 0.1f}, {0, 0, 0xffff, 0xffff}}};
    static constexpr FloatVertex float4[] = {
        {{0, 0, 0.1f}, {1, 0, 0, 0}}, {{0, 1, 0.1f}, {1, 0, 0, 0}}, {{1, 0, 0.1f}, {1, 0, 0, 0}}, {{1, 1, 0.1f}, {1, 0, 0, 0}}};
    struct Case {
        DeclType type;
        const void* vertices;
        std::uint32_t stride;
        std::uint32_t bytes;
    };
    const Case cases[] = {
        {DeclType::D3DColor, d3dcolor, sizeof(ColourVertex), sizeof d3dcolor},
        {DeclType::UByte4N, ubyte4n, sizeof(ColourVertex), sizeof ubyte4n},
        {DeclType::UShort4N, ushort4n, sizeof(ShortVertex), sizeof ushort4n},
        {DeclType::Float4, float4, sizeof(FloatVertex), sizeof float4},
    };
    static constexpr Probe probes[] = {{480, 360, 0x0000ff, 0}, {160, 120, 0x00ffff, 0}, {160, 360, 0xffff00, 0}, {480, 120, 0xff0000, 0}};
    std::shared_ptr<gfx::VertexDeclaration> declarations[4];
    for (int i = 0; i < 4; ++i) {
        const VertexElement elements[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                          element(12, cases[i].type, DeclUsage::VertexColor), gfx::decl_end};
        declarations[i] = declaration(elements);
        ASSERT_NE(declarations[i], nullptr);
    }
    std::shared_ptr<gfx::VertexBuffer> buffer;
    ASSERT_EQ(device().create_vertex_buffer(sizeof float4, 0, 0, gfx::Pool::Managed, buffer), results::ok);

    // From user memory, from a vertex buffer, and again with specular on while the declaration
    // has no specular colour (which then reads as black and adds nothing).
    for (const char* how : {"user memory", "vertex buffer", "specular"}) {
        SCOPED_TRACE(how);
        const bool from_buffer = std::strcmp(how, "vertex buffer") == 0;
        device().set_render_state(gfx::RenderState::SpecularEnable, std::strcmp(how, "specular") == 0 ? 1 : 0);
        clear(0xffffffff);
        for (int i = 0; i < 4; ++i) {
            device().set_vertex_declaration(declarations[i].get());
            if (from_buffer) {
                void* bits = nullptr;
                ASSERT_EQ(buffer->lock(0, cases[i].bytes, &bits, 0), results::ok);
                std::memcpy(bits, cases[i].vertices, cases[i].bytes);
                ASSERT_EQ(buffer->unlock(), results::ok);
                ASSERT_EQ(device().set_stream_source(0, buffer.get(), 0, cases[i].stride), results::ok);
                ASSERT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2), results::ok);
            } else {
                ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, cases[i].vertices, cases[i].stride), results::ok);
            }
        }
        expect(probes);
    }
    device().set_render_state(gfx::RenderState::SpecularEnable, 0);
}

TEST_P(InputTest, FixedFunctionWithoutAColourDrawsWhite)
{
    static constexpr VertexElement elements[] = {element(0, DeclType::Float3, DeclUsage::Position), gfx::decl_end};
    const auto no_colour = declaration(elements);
    device().set_vertex_declaration(no_colour.get());
    (void)device().clear(gfx::clear::target, 0xff0000ff, 0.0f, 0);
    draw_strip(quarters[0], 3);
    expect(160, 360, 0xffffff, 0);
}

TEST_P(InputTest, PretransformedPositionFromADeclarationIsInPixels)
{
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t diffuse;
    };
    static constexpr Vertex quad[] = {
        {90, 110, 0.1f, 2, 0x00ffff00}, {570, 110, 0.1f, 2, 0x00ffff00}, {90, 300, 0.1f, 2, 0x00ffff00}, {570, 300, 0.1f, 2, 0x00ffff00}};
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
    expect(probes);
}

INSTANTIATE_TEST_SUITE_P(Targets, InputTest, gfx_test::all_targets(), gfx_test::target_name);

}  // namespace
