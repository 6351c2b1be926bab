// Shaders in the device: translations shared by equal bytecode, refused kinds, a shader for
// one stage with fixed function for the other, bindings dropped with the shader, and the
// ps_3_0 registers vPos and vFace on every kind of target.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "draw_helpers.h"
#include "gfx/device.h"
#include "support/headless_device.h"
#include "target_fixture.h"

namespace {

using gfx::Color;
using gfx_test::Target;
namespace results = platform::results;

// ps_2_0: oC0 = c0.
constexpr std::uint32_t constant_ps[] = {0xffff0200, 0x02000001, 0x800f0800, 0xa0e40000, 0x0000ffff};
// vs_1_1: oPos = v0, oD0 = c0.
constexpr std::uint32_t constant_vs[] = {0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x00000001, 0xc00f0000,
                                         0x90e40000, 0x00000001, 0xd00f0000, 0xa0e40000, 0x0000ffff};

// Fixture for the tests that run once each; the register tests at the end use ShaderRegisters
// instead, which repeats them for several targets.
class ShaderDevice : public test_support::HeadlessDeviceTest {};

// Sharing is checked in two ways: the device's translation counter, which has to stand at zero
// when the test starts, and the identity of the translation object that both pixel shaders refer
// to.
TEST_F(ShaderDevice, EqualBytecodeIsTranslatedOnce)
{
    std::shared_ptr<gfx::PixelShader> a;
    std::shared_ptr<gfx::PixelShader> b;
    std::shared_ptr<gfx::VertexShader> c;
    ASSERT_EQ(device().create_pixel_shader(constant_ps, a), results::ok);
    ASSERT_EQ(device().create_pixel_shader(constant_ps, b), results::ok);
    EXPECT_EQ(device().stats().shaders_translated, 1u);
    // This compares addresses, not contents, so two separate but equal translations would fail
    // here. The shader objects a and b may differ; only what they were translated to has to be
    // shared.
    EXPECT_EQ(&a->translation(), &b->translation());
    ASSERT_EQ(device().create_vertex_shader(constant_vs, c), results::ok);
    // A vertex shader with new bytecode adds exactly one to the counter, which shows that the
    // count above stayed at 1 because of the reuse and not because counting had stopped.
    EXPECT_EQ(device().stats().shaders_translated, 2u);
    // The tokens handed back must be the whole array, from the version token through the end token
    // 0x0000ffff, so both ends of the stream count.
    EXPECT_EQ(std::vector<std::uint32_t>(a->function().begin(), a->function().end()),
              std::vector<std::uint32_t>(std::begin(constant_ps), std::end(constant_ps)));
}

// The high half of the first token tells the kinds apart: 0xfffe opens a vertex shader and 0xffff
// a pixel shader. A refusal has to return invalid_call, leave the output pointer null and explain
// itself in the diagnostic.
TEST_F(ShaderDevice, TokensOfTheOtherKindAreRefused)
{
    std::shared_ptr<gfx::PixelShader> ps;
    std::shared_ptr<gfx::VertexShader> vs;
    std::string diagnostic;
    EXPECT_EQ(device().create_pixel_shader(constant_vs, ps, &diagnostic), results::invalid_call);
    EXPECT_EQ(ps, nullptr);
    EXPECT_FALSE(diagnostic.empty());
    // Known tokens too: the cache does not hand a pixel translation to a vertex shader.
    ASSERT_EQ(device().create_pixel_shader(constant_ps, ps), results::ok);
    // constant_ps was accepted just above, so its translation already exists when these same
    // tokens arrive as a vertex shader. The order of the two calls matters: without the earlier
    // success this would only repeat the first check with the kinds exchanged.
    EXPECT_EQ(device().create_vertex_shader(constant_ps, vs, &diagnostic), results::invalid_call);
}

// No pixel shader is set, so the colour the vertex shader writes to oD0 has to reach texture stage
// 0 as its diffuse argument. Red (1, 0, 0) modulated by the factor 0x80 / 255 in each channel
// gives 0x800000.
TEST_F(ShaderDevice, VertexShaderFeedsTheFixedFunctionStages)
{
    const std::shared_ptr<gfx::VertexShader> vs = [&] {
        std::shared_ptr<gfx::VertexShader> shader;
        // EXPECT is used here because a fatal ASSERT expands to a plain return, which does not
        // compile in a lambda that returns a value. If creation fails, the test carries on with
        // whatever the pointer holds.
        EXPECT_EQ(device().create_vertex_shader(constant_vs, shader), results::ok);
        return shader;
    }();
    static constexpr float red[4] = {1, 0, 0, 1};
    device().set_vertex_shader(vs.get());
    device().set_vertex_shader_constant_f(0, red, 1);
    device().set_render_state(gfx::RenderState::TextureFactor, 0xFF808080u);
    gfx_test::set_stage(device(), 0, gfx::TextureStageState::ColorOp, gfx_test::op(gfx::TextureOp::Modulate));
    gfx_test::set_stage(device(), 0, gfx::TextureStageState::ColorArg1, gfx::ta::diffuse);
    gfx_test::set_stage(device(), 0, gfx::TextureStageState::ColorArg2, gfx::ta::tfactor);
    static constexpr float quad[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f};
    device().set_fvf(gfx::fvf::xyz);
    (void)device().clear(gfx::clear::target, 0xFF0000FFu, 1.0f, 0);
    ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, 3 * sizeof(float)), results::ok);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF800000u, 1);
}

// The two draws use the same red quad, so the colour tells which path ran: green comes from c0
// through the shader, red from the vertices through fixed function.
TEST_F(ShaderDevice, ADestroyedShaderLeavesFixedFunction)
{
    std::shared_ptr<gfx::PixelShader> ps;
    ASSERT_EQ(device().create_pixel_shader(constant_ps, ps), results::ok);
    static constexpr float green[4] = {0, 1, 0, 1};
    device().set_pixel_shader_constant_f(0, green, 1);
    device().set_pixel_shader(ps.get());
    device().set_render_state(gfx::RenderState::Lighting, 0);
    const auto quad = gfx_test::screen_quad(0, 0, width, height, 0xFFFF0000u);
    gfx_test::draw_screen_quad(device(), quad);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF00FF00u, 1);
    // The device was given a raw pointer, and this releases the test's own reference. The binding
    // has to be gone by the next line, with no call to set_pixel_shader(nullptr), or the second
    // draw would use a dead shader.
    ps.reset();
    EXPECT_EQ(device().pixel_shader(), nullptr);
    gfx_test::draw_screen_quad(device(), quad);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFFFF0000u, 1);
}

// One vertex shader per version copies a constant chosen at run time into the diffuse colour. The
// cases differ in the address put into c0.x, so the pixel's colour names the register that was
// read.
TEST_F(ShaderDevice, RelativeAddressingRoundsItsAddressAndReadsZeroOutsideTheFile)
{
    // oD0 = c[1 + a0.x], a0.x from c0.x: vs_2_0 mova rounds to nearest, vs_1_1 mov floors.
    static constexpr std::uint32_t vs_2_0[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000,  // dcl_position v0
        0x0200002e, 0xb0010000, 0xa0000000,              // mova a0.x, c0.x
        0x03000001, 0xd00f0000, 0xa0e42001, 0xb0000000,  // mov oD0, c1[a0.x]
        0x02000001, 0xc00f0000, 0x90e40000,              // mov oPos, v0
        0x0000ffff,
    };
    // Version 1.1 loads a0 with a plain mov, and the relative flag in 0xa0e42001 is enough to
    // imply a0.x. Version 2.0 adds a token that names the address register, here 0xb0000000, and
    // its opcodes also carry the instruction length.
    static constexpr std::uint32_t vs_1_1[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000,  // dcl_position v0
        0x00000001, 0xb0010000, 0xa0000000,              // mov a0.x, c0.x
        0x00000001, 0xd00f0000, 0xa0e42001,              // mov oD0, c1[a0.x]
        0x00000001, 0xc00f0000, 0x90e40000,              // mov oPos, v0
        0x0000ffff,
    };
    struct Case {
        const char* name;
        std::span<const std::uint32_t> code;
        float address;
        Color expected;
    };
    // The addresses are picked so that the wrong rounding changes the colour. With mova, 1.6
    // becomes 2 and reads c3, green, where flooring would read c2, blue. With mov, 2.6 becomes 2
    // and reads c3, where rounding would go on to c4. Address 300 asks for c301, past the 256
    // registers of vs_2_0, and has to give zero in all four channels, alpha included.
    const Case cases[] = {
        {"mova 2.4", vs_2_0, 2.4f, 0xFF00FF00u},   {"mova 1.6", vs_2_0, 1.6f, 0xFF00FF00u},   {"mova 0.4", vs_2_0, 0.4f, 0xFFFF0000u},
        {"mov a0 2.6", vs_1_1, 2.6f, 0xFF00FF00u}, {"mov a0 1.4", vs_1_1, 1.4f, 0xFF0000FFu}, {"outside", vs_2_0, 300.0f, 0x00000000u},
    };
    static constexpr float colours[12] = {1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1};  // c1 red, c2 blue, c3 green
    // The colours start at c1 because c0 holds the address, which the loop below rewrites for each
    // case without touching them.
    device().set_vertex_shader_constant_f(1, colours, 3);
    device().set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    static constexpr float quad[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f};
    device().set_fvf(gfx::fvf::xyz);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shader lives for one iteration only, so the draw and the pixel check both have to
        // come before the closing brace, while it is still bound.
        std::shared_ptr<gfx::VertexShader> vs;
        ASSERT_EQ(device().create_vertex_shader(c.code, vs), results::ok);
        const float address[4] = {c.address, 0, 0, 0};
        device().set_vertex_shader_constant_f(0, address, 1);
        device().set_vertex_shader(vs.get());
        (void)device().clear(gfx::clear::target, 0xFFFFFFFFu, 1.0f, 0);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, 3 * sizeof(float)), results::ok);
        EXPECT_PIXEL_NEAR(frame(), 16, 16, c.expected, 1);
    }
}

// The loop runs three times with aL = 0, 1, 2 and adds c0, c1 and c2 into r0. That is (0.25, 0, 0,
// 0.25) + (0, 0.5, 0, 0.25) + (0.25, 0, 1, 0.5) = (0.5, 0.5, 1, 1), or 0xFF8080FF. The start value
// is c4, which the test leaves unset and so relies on being zero.
TEST_F(ShaderDevice, LoopCounterAddressesConstantsDefinedOnesToo)
{
    static constexpr std::uint32_t ps[] = {
        0xffff0300, 0x05000030, 0xf00f0000, 0x00000003, 0x00000000, 0x00000001, 0x00000000,  // defi i0, 3, 0, 1, 0
        0x05000051, 0xa00f0002, 0x3e800000, 0x00000000, 0x3f800000, 0x3f000000,              // def c2, 0.25, 0, 1, 0.5
        0x02000001, 0x800f0000, 0xa0e40004,                                                  // mov r0, c4 (zero)
        0x0200001b, 0xf0e40800, 0xf0e40000,                                                  // loop aL, i0
        0x04000002, 0x800f0000, 0x80e40000, 0xa0e42000, 0xf0e40800,                          // add r0, r0, c0[aL]
        0x0000001d,                                                                          // endloop
        0x02000001, 0x800f0800, 0x80e40000,                                                  // mov oC0, r0
        0x0000ffff,
    };
    std::shared_ptr<gfx::PixelShader> shader;
    ASSERT_EQ(device().create_pixel_shader(ps, shader), results::ok);
    // The shader's own def of c2 has to win over the ones loaded here, even when c2 is reached
    // through aL. If the device's value were read, the sum would be (1.25, 1.5, 1, 1.5), which
    // saturates to white.
    static constexpr float set[12] = {0.25f, 0, 0, 0.25f, 0, 0.5f, 0, 0.25f, 1, 1, 1, 1};  // c0, c1, c2 (overridden)
    device().set_pixel_shader_constant_f(0, set, 3);
    device().set_pixel_shader(shader.get());
    device().set_render_state(gfx::RenderState::Lighting, 0);
    gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF8080FFu, 1);
}

// The offset is the signed texel times the bump matrix. With du = 64 it is 64 / 127, about 0.504,
// so u goes from 0.25 to about 0.754, in the green half of the 2 x 1 texture. With du = 0 it stays
// at 0.25, in the red half.
TEST_F(ShaderDevice, TexbemMovesTheNextStagesCoordinatesByTheBumpMatrix)
{
    static constexpr std::uint32_t ps[] = {
        0xffff0101, 0x00000042, 0xb00f0000,  // tex t0
        0x00000043, 0xb00f0001, 0xb0e40000,  // texbem t1, t0
        0x00000001, 0x800f0000, 0xb0e40001,  // mov r0, t1
        0x0000ffff,
    };
    std::shared_ptr<gfx::PixelShader> shader;
    ASSERT_EQ(device().create_pixel_shader(ps, shader), results::ok);
    // Stage 0: one (du, dv) texel; stage 1: red left, green right.
    std::shared_ptr<gfx::Texture> bump;
    ASSERT_EQ(device().create_texture(1, 1, 1, 0, gfx::Format::V8U8, gfx::Pool::Managed, bump), results::ok);
    const auto picture = gfx_test::argb_texture(device(), 2, 1, {0xFFFF0000u, 0xFF00FF00u});
    (void)device().set_texture(0, bump.get());
    (void)device().set_texture(1, picture.get());
    for (int stage = 0; stage < 2; ++stage) {
        device().set_sampler_state(stage, gfx::SamplerState::AddressU, static_cast<std::uint32_t>(gfx::TextureAddress::Clamp));
    }
    // The matrix is the one of the stage sampled, the destination's.
    device().set_texture_stage_state(1, gfx::TextureStageState::BumpEnvMat00, gfx::float_bits(1.0f));
    // Together with the entry before it this makes an identity matrix; the two entries not set
    // stay at their default of zero. As dv is 0 in both passes, this entry adds nothing to the
    // result, and v stays at 0.5.
    device().set_texture_stage_state(1, gfx::TextureStageState::BumpEnvMat11, gfx::float_bits(1.0f));
    device().set_pixel_shader(shader.get());
    device().set_render_state(gfx::RenderState::Lighting, 0);
    // The fields have to match the FVF set below with no gap: position with rhw, then two pairs of
    // coordinates. sizeof(Vertex) is passed as the stride, so a new field needs a change to the
    // FVF as well.
    struct Vertex {
        float x, y, z, rhw, u0, v0, u1, v1;
    };
    // Corners lie at -0.5 and 31.5 because Direct3D 9 puts pixel centres on whole coordinates, so
    // the quad covers pixels 0 to 31 exactly. All four corners share one u, which makes the result
    // the same over the whole quad.
    const auto quad = [](float u) {
        return std::array<Vertex, 4>{{{-0.5f, -0.5f, 0.5f, 1, u, 0.5f, u, 0.5f},
                                      {31.5f, -0.5f, 0.5f, 1, u, 0.5f, u, 0.5f},
                                      {-0.5f, 31.5f, 0.5f, 1, u, 0.5f, u, 0.5f},
                                      {31.5f, 31.5f, 0.5f, 1, u, 0.5f, u, 0.5f}}};
    };
    device().set_fvf(gfx::fvf::xyzrhw | gfx::fvf::tex2);
    // The same texture is rewritten while it stays bound, so the second pass also needs the device
    // to notice the new contents after the unlock. If the old texel were kept, the pixel would
    // stay red.
    for (const std::int8_t du : {std::int8_t{0}, std::int8_t{64}}) {
        SCOPED_TRACE(static_cast<int>(du));
        gfx::LockedRect locked;
        ASSERT_EQ(bump->lock_rect(0, locked), results::ok);
        const std::int8_t texel[2] = {du, 0};  // U in the low byte
        std::memcpy(locked.bits, texel, sizeof texel);
        ASSERT_EQ(bump->unlock_rect(0), results::ok);
        const auto vertices = quad(0.25f);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, vertices.data(), sizeof(Vertex)), results::ok);
        // Half a texture to the right of the left texel's centre lands on the right one.
        EXPECT_PIXEL_NEAR(frame(), 16, 16, du == 0 ? 0xFFFF0000u : 0xFF00FF00u, 1);
    }
}

// Each output channel records one construct: red the loop and its break, green the predicated
// write, blue the subroutine's branch, and alpha the return to the instruction after the call. The
// result is (0.5, 1, 0.125, 1).
TEST_F(ShaderDevice, FlowControlBreaksPredicatesAndCallsSubroutines)
{
    // After four additions r0.x is exactly 0.5, so break_ge leaves the loop; a fifth pass would
    // give 0.625. The predicate 0.5 > 0 then holds and sets r0.y to 1. In l0 the test 0.5 < 0.5
    // fails, so r0.z takes 0.125 from the else branch. The ret before the label keeps the main
    // program from running on into l0.
    static constexpr std::uint32_t ps[] = {
        0xffff0300, 0x05000030, 0xf00f0000, 0x00000005, 0x00000000, 0x00000000, 0x00000000,  // defi i0, 5, 0, 0, 0
        0x05000051, 0xa00f0000, 0x3e000000, 0x3f800000, 0x00000000, 0x00000000,              // def c0, 0.125, 1, 0, 0
        0x05000051, 0xa00f0001, 0x3f000000, 0x00000000, 0x00000000, 0x3f800000,              // def c1, 0.5, 0, 0, 1
        0x02000001, 0x800f0000, 0xa0550001,                                                  // mov r0, c1.y
        0x01000026, 0xf0e40000,                                                              // rep i0
        0x03000002, 0x80010000, 0x80000000, 0xa0000000,                                      //   add r0.x, r0.x, c0.x
        0x0203002d, 0x80000000, 0xa0000001,                                                  //   break_ge r0.x, c1.x
        0x00000027,                                                                          // endrep
        0x0301005e, 0xb0011000, 0x80000000, 0xa0550001,                                      // setp_gt p0.x, r0.x, c1.y
        0x13000001, 0x80020000, 0xb0001000, 0xa0550000,                                      // (p0.x) mov r0.y, c0.y
        0x01000019, 0xa0e41000,                                                              // call l0
        0x02000001, 0x80080000, 0xa0ff0001,                                                  // mov r0.w, c1.w
        0x02000001, 0x800f0800, 0x80e40000,                                                  // mov oC0, r0
        0x0000001c,                                                                          // ret
        0x0100001e, 0xa0e41000,                                                              // label l0
        0x02040029, 0x80000000, 0xa0000001,                                                  //   if_lt r0.x, c1.x
        0x02000001, 0x80040000, 0xa0550000,                                                  //     mov r0.z, c0.y
        0x0000002a,                                                                          //   else
        0x02000001, 0x80040000, 0xa0000000,                                                  //     mov r0.z, c0.x
        0x0000002b,                                                                          //   endif
        0x0000001c,                                                                          // ret
        0x0000ffff,
    };
    std::shared_ptr<gfx::PixelShader> shader;
    std::string diagnostic;
    ASSERT_EQ(device().create_pixel_shader(ps, shader, &diagnostic), results::ok) << diagnostic;
    device().set_pixel_shader(shader.get());
    device().set_render_state(gfx::RenderState::Lighting, 0);
    gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    // Four iterations of 1/8 before the break, the predicated write, the else branch's 1/8.
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF80FF20u, 1);
}

// The pad instruction on stage 1 supplies u and the tex instruction on stage 2 supplies v and does
// the sampling, so stage 1 needs no texture. The two have to sit on consecutive stages, in this
// order.
TEST_F(ShaderDevice, Texm3x2texSamplesAtTheDotProductsOfTheStagesCoordinates)
{
    static constexpr std::uint32_t ps[] = {
        0xffff0101, 0x00000042, 0xb00f0000,  // tex t0
        0x00000047, 0xb00f0001, 0xb0e40000,  // texm3x2pad t1, t0
        0x00000048, 0xb00f0002, 0xb0e40000,  // texm3x2tex t2, t0
        0x00000001, 0x800f0000, 0xb0e40002,  // mov r0, t2
        0x0000ffff,
    };
    std::shared_ptr<gfx::PixelShader> shader;
    ASSERT_EQ(device().create_pixel_shader(ps, shader), results::ok);
    // t0 is the vector (1, 0, 0); rows (0.75, 0, 0) and (0.25, 0, 0) give (u, v) = (0.75, 0.25).
    const auto vector = gfx_test::argb_texture(device(), 1, 1, {0xFFFF0000u});
    // The texels go left to right, then top to bottom. (0.75, 0.25) is the upper right one, green,
    // while exchanging the two rows would give (0.25, 0.75), the lower left one, blue.
    const auto quarters = gfx_test::argb_texture(device(), 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    (void)device().set_texture(0, vector.get());
    (void)device().set_texture(2, quarters.get());
    device().set_pixel_shader(shader.get());
    device().set_render_state(gfx::RenderState::Lighting, 0);
    struct Vertex {
        float x, y, z, rhw, u0, v0, row1[3], row2[3];
    };
    const auto vertex = [](float x, float y) { return Vertex{x, y, 0.5f, 1, 0.5f, 0.5f, {0.75f, 0, 0}, {0.25f, 0, 0}}; };
    const Vertex quad[4] = {vertex(-0.5f, -0.5f), vertex(31.5f, -0.5f), vertex(-0.5f, 31.5f), vertex(31.5f, 31.5f)};
    // Sets 1 and 2 are declared with three components because the dot products use x, y and z; set
    // 0 keeps the default two. The vertex is therefore 4 + 2 + 3 + 3 = 12 floats, which Vertex has
    // to match.
    device().set_fvf(gfx::fvf::xyzrhw | gfx::fvf::tex3 | gfx::fvf::texcoord_size3(1) | gfx::fvf::texcoord_size3(2));
    ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)), results::ok);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF00FF00u, 1);
}

// The ps_1_x texture operations whose coordinates come from a texel or a dot product, and a
// ps_1_4 dependent read across its phase: each samples a 2 x 2 texture (red, green / blue,
// white) or a 2 x 1 one (red, green) where its arithmetic points.
TEST_F(ShaderDevice, Ps1xTextureOperationsSampleWhereTheirCoordinatesPoint)
{
    // ps_1_1 bodies (version token first) reading t0 then writing r0 from the last stage.
    static constexpr std::uint32_t texreg2ar[] = {0xffff0101, 0x00000042, 0xb00f0000, 0x00000045, 0xb00f0001,
                                                  0xb0e40000, 0x00000001, 0x800f0000, 0xb0e40001, 0x0000ffff};
    static constexpr std::uint32_t texreg2gb[] = {0xffff0101, 0x00000042, 0xb00f0000, 0x00000046, 0xb00f0001,
                                                  0xb0e40000, 0x00000001, 0x800f0000, 0xb0e40001, 0x0000ffff};
    // The version token is 0xffff0102 here and in the two texdp3 shaders below, since these three
    // instructions first exist in ps_1_2; the other arrays keep to the version their own
    // instructions need.
    static constexpr std::uint32_t texreg2rgb[] = {0xffff0102, 0x00000042, 0xb00f0000, 0x00000052, 0xb00f0001,
                                                   0xb0e40000, 0x00000001, 0x800f0000, 0xb0e40001, 0x0000ffff};
    static constexpr std::uint32_t texdp3tex[] = {0xffff0102, 0x00000042, 0xb00f0000, 0x00000053, 0xb00f0001,
                                                  0xb0e40000, 0x00000001, 0x800f0000, 0xb0e40001, 0x0000ffff};
    // Here the dot product is itself the result, copied to all four components, and no texture is
    // sampled. Its case therefore passes a null last texture and expects 0.75 in alpha too:
    // 0xBFBFBFBF.
    static constexpr std::uint32_t texdp3[] = {0xffff0102, 0x00000042, 0xb00f0000, 0x00000055, 0xb00f0001,
                                               0xb0e40000, 0x00000001, 0x800f0000, 0xb0e40001, 0x0000ffff};
    // The three rows times the vector (1, 0, 0) give the normal N = (0, 0, 1). Reflecting the eye
    // E as 2 (N.E / N.N) N - E gives (0, 0, 2) - (-0.75, -0.25, 1) = (0.75, 0.25, 1), whose first
    // two components pick the upper right texel, green.
    static constexpr std::uint32_t texm3x3spec[] = {
        0xffff0101, 0x00000051, 0xa00f0000, 0xbf400000, 0xbe800000, 0x3f800000, 0x00000000,  // def c0, -0.75, -0.25, 1, 0 (the eye)
        0x00000042, 0xb00f0000,                                                              // tex t0
        0x00000049, 0xb00f0001, 0xb0e40000,                                                  // texm3x3pad t1, t0
        0x00000049, 0xb00f0002, 0xb0e40000,                                                  // texm3x3pad t2, t0
        0x0000004c, 0xb00f0003, 0xb0e40000, 0xa0e40000,                                      // texm3x3spec t3, t0, c0
        0x00000001, 0x800f0000, 0xb0e40003,                                                  // mov r0, t3
        0x0000ffff,
    };
    // There is no constant operand, so the eye vector travels in the fourth component of
    // coordinate sets 1 to 3. The case puts -0.75, -0.25 and 1 there, the same eye as in c0 above,
    // and so expects the same green texel.
    static constexpr std::uint32_t texm3x3vspec[] = {
        0xffff0101, 0x00000042, 0xb00f0000, 0x00000049, 0xb00f0001, 0xb0e40000,
        0x00000049, 0xb00f0002, 0xb0e40000, 0x0000004d, 0xb00f0003, 0xb0e40000,  // texm3x3vspec t3, t0 (the eye from the rows' w)
        0x00000001, 0x800f0000, 0xb0e40003, 0x0000ffff,
    };
    // In ps_1_4 the destination register's number selects the stage: r0 reads stage 0 and r1 reads
    // stage 1. The colour read before the phase marker has to survive it, because the second read
    // uses r0 as its coordinates, about (0.75, 0.25).
    static constexpr std::uint32_t phases[] = {
        0xffff0104, 0x00000042, 0x800f0000, 0xb0e40000,  // texld r0, t0
        0x0000fffd,                                      // phase
        0x00000042, 0x800f0001, 0x80e40000,              // texld r1, r0
        0x00000001, 0x800f0000, 0x80e40001,              // mov r0, r1
        0x0000ffff,
    };
    const auto quadrants = gfx_test::argb_texture(device(), 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    const auto halves = gfx_test::argb_texture(device(), 2, 1, {0xFFFF0000u, 0xFF00FF00u});
    // Coordinates as texels: a = 0.75, r = 0.25, g = 0.75, b = 0.75.
    const auto arg_b = gfx_test::argb_texture(device(), 1, 1, {0xBF40BFBFu});
    const auto unit_x = gfx_test::argb_texture(device(), 1, 1, {0xFFFF0000u});  // the vector (1, 0, 0)
    const auto uv = gfx_test::argb_texture(device(), 1, 1, {0xFFBF4000u});      // (0.75, 0.25)
    // The texture pointers do not own anything; the textures created above have to outlive the
    // loop. Coordinates in t start with stage 1, so t[0] belongs to stage 1 and t[2] to stage 3.
    struct Case {
        const char* name;
        std::span<const std::uint32_t> code;
        gfx::Texture* first;  // stage 0
        gfx::Texture* last;   // the stage the operation samples
        std::uint32_t last_stage;
        float t[3][4];  // coordinates of stages 1 to 3
        Color expected;
    };
    const Case cases[] = {
        {"texreg2ar (a, r)", texreg2ar, arg_b.get(), quadrants.get(), 1, {}, 0xFF00FF00u},
        {"texreg2gb (g, b)", texreg2gb, arg_b.get(), quadrants.get(), 1, {}, 0xFFFFFFFFu},
        {"texreg2rgb (r, g)", texreg2rgb, arg_b.get(), quadrants.get(), 1, {}, 0xFF0000FFu},
        {"texdp3tex", texdp3tex, unit_x.get(), halves.get(), 1, {{0.75f, 0, 0, 0}}, 0xFF00FF00u},
        {"texdp3 (every component)", texdp3, unit_x.get(), nullptr, 1, {{0.75f, 0, 0, 0}}, 0xBFBFBFBFu},
        {"texm3x3spec", texm3x3spec, unit_x.get(), quadrants.get(), 3, {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}, 0xFF00FF00u},
        {"texm3x3vspec", texm3x3vspec, unit_x.get(), quadrants.get(), 3, {{0, 0, 0, -0.75f}, {0, 0, 0, -0.25f}, {1, 0, 0, 1}}, 0xFF00FF00u},
        {"ps_1_4 phase", phases, uv.get(), quadrants.get(), 1, {}, 0xFF00FF00u},
    };
    // Point sampling on all four stages makes each expected colour that of a single texel, with no
    // blend of its neighbours. It is set once, as the loop changes only textures and shaders.
    for (std::uint32_t stage = 0; stage < 4; ++stage) gfx_test::point_sampling(device(), stage);
    device().set_render_state(gfx::RenderState::Lighting, 0);
    struct Vertex {
        float x, y, z, rhw, u0, v0, t[3][4];
    };
    device().set_fvf(gfx::fvf::xyzrhw | gfx::fvf::tex4 | gfx::fvf::texcoord_size4(1) | gfx::fvf::texcoord_size4(2) |
                     gfx::fvf::texcoord_size4(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<gfx::PixelShader> shader;
        std::string diagnostic;
        ASSERT_EQ(device().create_pixel_shader(c.code, shader, &diagnostic), results::ok) << diagnostic;
        device().set_pixel_shader(shader.get());
        // All stages are emptied first because the cases end on different ones. The specular cases
        // leave a texture on stage 3, for example, and the last case then samples stage 1.
        for (std::uint32_t stage = 0; stage < 4; ++stage) (void)device().set_texture(stage, nullptr);
        (void)device().set_texture(0, c.first);
        (void)device().set_texture(c.last_stage, c.last);
        const auto vertex = [&](float x, float y) {
            Vertex v{x, y, 0.5f, 1, 0.5f, 0.5f, {}};
            // The coordinates are copied as a block, so t in Case and t in Vertex must keep the
            // same shape, three stages of four floats. All four corners get equal values, so
            // interpolation leaves them unchanged across the quad.
            std::memcpy(v.t, c.t, sizeof v.t);
            return v;
        };
        const Vertex quad[4] = {vertex(-0.5f, -0.5f), vertex(31.5f, -0.5f), vertex(-0.5f, 31.5f), vertex(31.5f, 31.5f)};
        (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)), results::ok);
        EXPECT_PIXEL_NEAR(frame(), 16, 16, c.expected, 2);
    }
}

// ---- vPos and vFace, on every kind of target -----------------------------------------------------

class ShaderRegisters : public gfx_test::TargetTest {};

TEST_P(ShaderRegisters, VPosCountsPixelsFromTheTopLeft)
{
    static constexpr std::uint32_t ps[] = {
        0xffff0300, 0x0200001f, 0x80000000, 0x90031000,  // dcl vPos.xy
        0x03000005, 0x80030000, 0x90e41000, 0xa0e40000,  // mul r0.xy, vPos, c0
        0x02000001, 0x800c0000, 0xa0e40001,              // mov r0.zw, c1
        0x02000001, 0x800f0800, 0x80e40000,              // mov oC0, r0
        0x0000ffff,
    };
    std::shared_ptr<gfx::PixelShader> shader;
    ASSERT_EQ(device().create_pixel_shader(ps, shader), results::ok);
    static constexpr float scale[4] = {1.0f / 32, 1.0f / 32, 0, 0};
    // Blue and alpha come from this constant, as vPos is declared with x and y only and r0.zw
    // would otherwise stay unwritten.
    static constexpr float rest[4] = {0, 0, 0, 1};
    device().set_pixel_shader_constant_f(0, scale, 1);
    device().set_pixel_shader_constant_f(1, rest, 1);
    device().set_pixel_shader(shader.get());
    gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, 32, 32, 0xFFFFFFFFu));
    // Pixel (x, y) has its centre at (x, y): red x/32, green y/32.
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, 8, 24, 0xFF40C000u, 1);
    EXPECT_PIXEL_NEAR(image, 24, 4, 0xFFC02000u, 1);
    // The corner pins down the origin: if vPos counted from half-pixel centres, 0.5 / 32 would
    // give about 4 in red and green, outside the tolerance of 1.
    EXPECT_PIXEL_NEAR(image, 0, 0, 0xFF000000u, 1);
}

// cmp takes its second operand where the first is zero or more, so a positive vFace selects c0,
// green, and a negative one c1, red. Each half of the target is drawn with the opposite winding,
// so one image shows both signs.
TEST_P(ShaderRegisters, VFaceIsPositiveForClockwiseTriangles)
{
    static constexpr std::uint32_t ps[] = {
        0xffff0300, 0x0200001f, 0x80000000, 0x900f1001,              // dcl vFace
        0x04000058, 0x800f0800, 0x90e41001, 0xa0e40000, 0xa0e40001,  // cmp oC0, vFace, c0, c1
        0x0000ffff,
    };
    std::shared_ptr<gfx::PixelShader> shader;
    ASSERT_EQ(device().create_pixel_shader(ps, shader), results::ok);
    static constexpr float green[4] = {0, 1, 0, 1};
    static constexpr float red[4] = {1, 0, 0, 1};
    device().set_pixel_shader_constant_f(0, green, 1);
    device().set_pixel_shader_constant_f(1, red, 1);
    device().set_pixel_shader(shader.get());
    // The default culling drops counter-clockwise triangles, and the right half would then not be
    // drawn at all.
    device().set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    // Left half clockwise on screen, right half counter-clockwise (the strip mirrored).
    auto ccw = gfx_test::screen_quad(16, 0, 32, 32, 0xFFFFFFFFu);
    // Both pairs have to be exchanged. That reverses the winding of each triangle and still covers
    // the same rectangle, while exchanging only one pair would twist the strip.
    std::swap(ccw[0], ccw[1]);
    std::swap(ccw[2], ccw[3]);
    gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, 16, 32, 0xFFFFFFFFu));
    gfx_test::draw_screen_quad(device(), ccw);
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, 8, 16, 0xFF00FF00u, 1);
    EXPECT_PIXEL_NEAR(image, 24, 16, 0xFFFF0000u, 1);
}

// The TEST_P bodies above run only through this line, once for each target listed, with
// target_name giving the suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Targets, ShaderRegisters, testing::Values(Target::BackBuffer, Target::RenderTexture, Target::Window),
                         gfx_test::target_name);

}  // namespace
