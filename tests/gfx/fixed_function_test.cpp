// The generated fixed-function pipeline: texture stage operations, bump mapping, texture
// coordinate generation with transforms, and lighting, each probed on a headless frame.
#include "draw_helpers.h"
#include "gfx/device.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gfx_test;
using gfx::Color;
using gfx::TextureOp;
using gfx::TextureStageState;
namespace ta = gfx::ta;
namespace results = platform::results;

// Draws quads through the fixed-function stages and compares probed pixels with colours that can
// be worked out by hand. The base fixture turns lighting off and clears to opaque black; TexGen
// adds a four-column texture and Lighting turns lights back on, both with a projection that maps x
// and y from 0 to 32 onto the target. Each derived SetUp calls its base first, because its own
// states have to override the earlier ones. A test then binds textures, sets stages, transforms or
// lights, draws and reads the frame. The closing tests check when programs are rebuilt and how a
// user fragment program joins in.
class FixedFunction : public test_support::HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        device().set_render_state(gfx::RenderState::Lighting, 0);
        (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
    }
};

// One row of the stage table: a colour and an alpha operation with two arguments each, and the
// result. Texture, diffuse and factor are the same for all rows, so a new row's expected colour
// must be worked out from those three values.
struct StageCase {
    const char* name;
    TextureOp color_op;
    std::uint32_t color_arg1;
    std::uint32_t color_arg2;
    TextureOp alpha_op;
    std::uint32_t alpha_arg1;
    std::uint32_t alpha_arg2;
    Color expected;  // texture 0x80FF8000, diffuse 0xFF80FF40, factor 0x40204080
};

TEST_F(FixedFunction, StageOperationsCombineTheirArguments)
{
    // Channels are worked out separately. Modulate gives red 0xFF x 0x80 / 0xFF = 0x80; add clamps
    // red 0xFF + 0x80 to 0xFF and leaves blue at 0x40; subtract gives red 0xFF - 0x80 = 0x7F and
    // clamps green 0x80 - 0xFF to 0; complement turns FF8000 into 007FFF.
    const StageCase cases[] = {
        {"modulate", TextureOp::Modulate, ta::texture, ta::diffuse, TextureOp::SelectArg1, ta::texture, ta::diffuse, 0x80808000u},
        {"select texture", TextureOp::SelectArg1, ta::texture, ta::diffuse, TextureOp::SelectArg2, ta::texture, ta::diffuse, 0xFFFF8000u},
        {"select diffuse", TextureOp::SelectArg2, ta::texture, ta::diffuse, TextureOp::SelectArg1, ta::texture, ta::diffuse, 0x8080FF40u},
        {"texture factor", TextureOp::SelectArg1, ta::tfactor, ta::diffuse, TextureOp::SelectArg1, ta::tfactor, ta::diffuse, 0x40204080u},
        {"add saturates", TextureOp::Add, ta::texture, ta::diffuse, TextureOp::Modulate, ta::texture, ta::diffuse, 0x80FFFF40u},
        {"complement", TextureOp::SelectArg1, ta::texture | ta::complement, ta::diffuse, TextureOp::SelectArg1, ta::texture, ta::diffuse,
         0x80007FFFu},
        {"alpha replicate", TextureOp::SelectArg1, ta::texture | ta::alpha_replicate, ta::diffuse, TextureOp::SelectArg1, ta::texture,
         ta::diffuse, 0x80808080u},
        {"subtract", TextureOp::Subtract, ta::texture, ta::diffuse, TextureOp::SelectArg1, ta::diffuse, ta::diffuse, 0xFF7F0000u},
        {"disabled stage passes diffuse", TextureOp::Disable, ta::texture, ta::diffuse, TextureOp::Disable, ta::texture, ta::diffuse,
         0xFF80FF40u},
    };
    // All four texels are equal, so neither the coordinates nor the filter can influence the
    // result.
    const auto texture = argb_texture(device(), 2, 2, std::vector<Color>(4, 0x80FF8000u));
    (void)device().set_texture(0, texture.get());
    device().set_render_state(gfx::RenderState::TextureFactor, 0x40204080u);
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets all six states, so nothing carries over from the row before. The quad
        // covers the whole target and replaces the previous picture, which is why no clear is
        // needed in between.
        set_stage(device(), 0, TextureStageState::ColorOp, op(c.color_op));
        set_stage(device(), 0, TextureStageState::ColorArg1, c.color_arg1);
        set_stage(device(), 0, TextureStageState::ColorArg2, c.color_arg2);
        set_stage(device(), 0, TextureStageState::AlphaOp, op(c.alpha_op));
        set_stage(device(), 0, TextureStageState::AlphaArg1, c.alpha_arg1);
        set_stage(device(), 0, TextureStageState::AlphaArg2, c.alpha_arg2);
        draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFF80FF40u));
        const gfx::PixelImage image = frame();
        EXPECT_PIXEL_NEAR(image, 10, 10, c.expected, 2);
    }
}

TEST_F(FixedFunction, SecondStageModulatesTheFirstWithItsOwnCoordinates)
{
    // Two coordinate sets follow the colour, in the order the format code with tex2 expects.
    struct V {
        float x, y, z, rhw;
        Color c;
        float u0, v0, u1, v1;
    };
    const auto red_green = argb_texture(device(), 2, 1, {0xFFFF0000u, 0xFF00FF00u});
    const auto grey = argb_texture(device(), 1, 1, {0xFF808080u});
    // With linear filtering the probes would see red and green mixed, as the texture has only two
    // texels.
    point_sampling(device(), 0);
    point_sampling(device(), 1);
    (void)device().set_texture(0, red_green.get());
    (void)device().set_texture(1, grey.get());
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    // Stage 1 multiplies its own grey texel with current, which is the red or green that stage 0
    // selected.
    set_stage(device(), 1, TextureStageState::ColorOp, op(TextureOp::Modulate));
    set_stage(device(), 1, TextureStageState::ColorArg1, ta::texture);
    set_stage(device(), 1, TextureStageState::ColorArg2, ta::current);
    set_stage(device(), 1, TextureStageState::TexCoordIndex, 1);
    // Set 0 spans the texture; set 1 stays on the grey texel.
    const V quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0, 0.5f, 0.5f},
                       {31.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0, 0.5f, 0.5f},
                       {-0.5f, 31.5f, 0, 1, 0xFFFFFFFFu, 0, 1, 0.5f, 0.5f},
                       {31.5f, 31.5f, 0, 1, 0xFFFFFFFFu, 1, 1, 0.5f, 0.5f}};
    device().set_fvf(gfx::fvf::xyzrhw | gfx::fvf::diffuse | gfx::fvf::tex2);
    ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(V)), results::ok);
    const gfx::PixelImage image = frame();
    // Pixel 4 has u = 4.5 / 32 = 0.14 and picks the red texel, pixel 28 has 0.89 and picks green.
    // Multiplying by grey 0x80 halves either one to 0x80.
    EXPECT_PIXEL_NEAR(image, 4, 4, 0xFF800000u, 2);
    EXPECT_PIXEL_NEAR(image, 28, 4, 0xFF008000u, 2);
}

TEST_F(FixedFunction, BumpEnvironmentMapShiftsTheNextStagesCoordinates)
{
    // Four columns red, green, blue, white; the bump map holds du = 64/127 everywhere and the
    // matrix scales it by 0.5, so the lookup moves a quarter of the width: one column.
    const auto columns = argb_texture(device(), 4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    std::vector<std::uint8_t> bump(2 * 2 * 2);
    // Each V8U8 texel is two bytes with du first. Only du is written, so dv stays 0 and the lookup
    // moves sideways only.
    for (std::size_t i = 0; i < bump.size(); i += 2) bump[i] = 64;
    const auto bump_map = raw_texture(device(), 2, 2, gfx::Format::V8U8, bump);
    point_sampling(device(), 0);
    point_sampling(device(), 1);
    (void)device().set_texture(0, bump_map.get());
    (void)device().set_texture(1, columns.get());
    // Stage 0 adds no colour of its own here: its texture supplies the offset that stage 1 applies
    // to its coordinates.
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::BumpEnvMap));
    set_stage(device(), 0, TextureStageState::ColorArg1, ta::texture);
    set_stage(device(), 0, TextureStageState::ColorArg2, ta::current);
    set_stage(device(), 0, TextureStageState::AlphaOp, op(TextureOp::Disable));
    set_stage(device(), 0, TextureStageState::BumpEnvMat00, gfx::float_bits(0.5f));
    set_stage(device(), 0, TextureStageState::BumpEnvMat11, gfx::float_bits(0.5f));
    set_stage(device(), 1, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    set_stage(device(), 1, TextureStageState::ColorArg1, ta::texture);
    // The vertices carry a single coordinate set, while stage 1 would read set 1 by default.
    set_stage(device(), 1, TextureStageState::TexCoordIndex, 0);
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    gfx::PixelImage image = frame();
    // Pixel 2 has u = 2.5 / 32 = 0.08; the shift of 0.25 takes it to 0.33, the green column. Pixel
    // 10 goes from 0.33 to 0.58, which is blue.
    EXPECT_PIXEL_NEAR(image, 2, 16, 0xFF00FF00u, 2);
    EXPECT_PIXEL_NEAR(image, 10, 16, 0xFF0000FFu, 2);

    // Without a bump texture nothing moves.
    (void)device().set_texture(0, nullptr);
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    image = frame();
    // The matrix and the operation are still set, but u stays at 0.08 and finds the red column.
    EXPECT_PIXEL_NEAR(image, 2, 16, 0xFFFF0000u, 2);
}

// Renders in world space with one texture of four coloured columns, so that a probed colour tells
// which quarter of the u range the pixel sampled: red below 0.25, then green, blue and white.
class TexGen : public FixedFunction {
protected:
    void SetUp() override
    {
        FixedFunction::SetUp();
        columns_ = argb_texture(device(), 4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
        // Wrap addressing lets coordinates beyond 1 return to the first column, which the
        // camera-space test probes.
        point_sampling(device(), 0, gfx::TextureAddress::Wrap);
        (void)device().set_texture(0, columns_.get());
        set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
        // Target pixels as camera space: x right, y down, like the layers' 2D view.
        device().set_transform(gfx::TransformType::Projection, core::matrix_ortho_off_center_lh(0.0f, 32.0f, 32.0f, 0.0f, -10.0f, 10.0f));
    }

    void draw_world_quad()
    {
        // World units equal target pixels, and whole numbers fall on pixel centres, so pixel 2 has
        // camera x = 2 and u = 2 / 32 = 0.0625.
        const PosTex quad[4] = {{0, 0, 0, 0, 0}, {32, 0, 0, 1, 0}, {0, 32, 0, 0, 1}, {32, 32, 0, 1, 1}};
        device().set_fvf(gfx::fvf::pt);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(PosTex)), results::ok);
    }

    // Held by the fixture because the device is handed only the raw pointer; the texture has to
    // live through every draw of the test.
    std::shared_ptr<gfx::Texture> columns_;
};

TEST_F(TexGen, CameraSpacePositionThroughTwoCoordinateTransform)
{
    core::Matrix m = core::Matrix::identity();
    m.m[0][0] = 1.0f / 32.0f;
    m.m[1][1] = 1.0f / 32.0f;
    // A camera-space position enters the matrix as (x, y, z, 1), so here the fourth row does the
    // translating, unlike with 2D vertex coordinates.
    m.m[3][0] = 0.25f;  // one column to the right
    device().set_transform(gfx::TransformType::Texture0, m);
    set_stage(device(), 0, TextureStageState::TexCoordIndex, gfx::tci::camera_space_position);
    // The expected colours hold only if u is not divided by v. At (2, 16) u is 0.0625 + 0.25 =
    // 0.3125, which is green; divided by v = 0.5 it would be 0.625 and give blue.
    set_stage(device(), 0, TextureStageState::TextureTransformFlags, gfx::ttff::count2 | gfx::ttff::projected);
    draw_world_quad();
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, 2, 16, 0xFF00FF00u, 2);
    // 10 / 32 + 0.25 = 0.5625 lies in the third column.
    EXPECT_PIXEL_NEAR(image, 10, 16, 0xFF0000FFu, 2);
    EXPECT_PIXEL_NEAR(image, 26, 16, 0xFFFF0000u, 2);  // 1.0625 wraps to the first column
}

TEST_F(TexGen, TwoDimensionalCoordinatesTakeTheirTranslationFromTheThirdRow)
{
    core::Matrix m = core::Matrix::identity();
    m.m[2][0] = 0.5f;  // (u, v, 1, 0) x M: the third row translates 2D coordinates
    device().set_transform(gfx::TransformType::Texture0, m);
    set_stage(device(), 0, TextureStageState::TextureTransformFlags, gfx::ttff::count2);
    draw_world_quad();
    gfx::PixelImage image = frame();
    // 0.0625 + 0.5 = 0.5625, which is the blue column.
    EXPECT_PIXEL_NEAR(image, 2, 16, 0xFF0000FFu, 2);

    // The matrix stays set, so the return to red shows that the flag alone decides whether it is
    // applied.
    set_stage(device(), 0, TextureStageState::TextureTransformFlags, gfx::ttff::disable);
    draw_world_quad();
    image = frame();
    EXPECT_PIXEL_NEAR(image, 2, 16, 0xFFFF0000u, 2);
}

TEST_F(TexGen, BumpEnvironmentMapBendsTheNextStagesCameraSpaceCoordinates)
{
    // Stage 0: a V16U16 map with du = 0.5 everywhere, through a matrix scaling it by 0.5: a
    // quarter of the width, one column. Stage 1: the columns at camera-space x / 32.
    std::vector<std::uint8_t> bump(2 * 2 * 4, 0);
    // Each V16U16 texel is four bytes with du in the first two, low byte first. Writing 0x40 to
    // the second byte makes du 0x4000, about half of the largest value 0x7FFF.
    for (std::size_t i = 0; i < bump.size(); i += 4) bump[i + 1] = 0x40;  // du = 0x4000
    const auto bump_map = raw_texture(device(), 2, 2, gfx::Format::V16U16, bump);
    // The columns move to stage 1 in this test, and the fixture prepared only sampler 0.
    point_sampling(device(), 1, gfx::TextureAddress::Wrap);
    (void)device().set_texture(0, bump_map.get());
    (void)device().set_texture(1, columns_.get());
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::BumpEnvMap));
    set_stage(device(), 0, TextureStageState::ColorArg1, ta::texture);
    set_stage(device(), 0, TextureStageState::ColorArg2, ta::current);
    set_stage(device(), 0, TextureStageState::AlphaOp, op(TextureOp::Disable));
    set_stage(device(), 0, TextureStageState::BumpEnvMat00, gfx::float_bits(0.5f));
    set_stage(device(), 0, TextureStageState::BumpEnvMat11, gfx::float_bits(0.5f));
    set_stage(device(), 1, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    set_stage(device(), 1, TextureStageState::ColorArg1, ta::texture);
    set_stage(device(), 1, TextureStageState::AlphaOp, op(TextureOp::Disable));
    // The coordinates come from the camera-space position, so it does not matter that the vertices
    // hold only one set.
    set_stage(device(), 1, TextureStageState::TexCoordIndex, gfx::tci::camera_space_position | 1);
    set_stage(device(), 1, TextureStageState::TextureTransformFlags, gfx::ttff::count2);
    core::Matrix m = core::Matrix::identity();
    m.m[0][0] = 1.0f / 32.0f;
    m.m[1][1] = 1.0f / 32.0f;
    // Each stage has a matrix of its own; stage 1 reads Texture1, not the Texture0 used by the
    // tests before.
    device().set_transform(gfx::TransformType::Texture1, m);
    draw_world_quad();
    const gfx::PixelImage image = frame();
    // The matrix gives 2 / 32 = 0.0625 and the bump adds 0.25, so 0.3125 finds green. Pixel 10
    // goes from 0.3125 to 0.5625, which is blue.
    EXPECT_PIXEL_NEAR(image, 2, 16, 0xFF00FF00u, 2);
    EXPECT_PIXEL_NEAR(image, 10, 16, 0xFF0000FFu, 2);
}

// Shows the lit vertex colour directly: stage 0 selects its second argument, which by default is
// the diffuse colour, so no texture takes part. The quad faces the viewer at depth 10, inside the
// projection's range of 0 to 100.
class Lighting : public FixedFunction {
protected:
    void SetUp() override
    {
        FixedFunction::SetUp();
        device().set_render_state(gfx::RenderState::Lighting, 1);
        device().set_transform(gfx::TransformType::Projection, core::matrix_ortho_off_center_lh(0.0f, 32.0f, 32.0f, 0.0f, 0.0f, 100.0f));
        set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg2));
        set_stage(device(), 0, TextureStageState::AlphaOp, op(TextureOp::SelectArg2));
    }

    // A quad at depth 10 facing the camera (normal towards -z).
    void draw_lit_quad(Color color, std::uint32_t fvf_code)
    {
        const PosNormalColor quad[4] = {
            {0, 0, 10, 0, 0, -1, color}, {32, 0, 10, 0, 0, -1, color}, {0, 32, 10, 0, 0, -1, color}, {32, 32, 10, 0, 0, -1, color}};
        device().set_fvf(fvf_code);
        // The stride is the full struct whatever the format code says. Without the diffuse flag
        // the device skips over the colour, and positions and normals are still found in the right
        // place.
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(PosNormalColor)), results::ok);
    }

    void light_along(float x, float y, float z)
    {
        gfx::Light light;
        light.type = gfx::LightType::Directional;
        light.diffuse = {1, 1, 1, 1};
        light.specular = {1, 1, 1, 0};
        // The direction is the way the light travels, so (0, 0, 1) meets a normal of (0, 0, -1)
        // head on and gives full strength.
        light.direction = {x, y, z};
        // Light 0 is reused, so a second call in the same test replaces the first light and does
        // not add to it.
        device().set_light(0, light);
        device().light_enable(0, true);
    }
};

TEST_F(Lighting, DirectionalLightScalesMaterialDiffuseByTheCosine)
{
    gfx::Material material;
    material.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    device().set_material(material);
    // Makes the material supply the diffuse colour. Otherwise the green of the vertices would be
    // used, as the vertex colour test shows.
    device().set_render_state(gfx::RenderState::ColorVertex, 0);
    light_along(0, 0, 1);
    draw_lit_quad(0xFF00FF00u, gfx::fvf::xyz | gfx::fvf::normal | gfx::fvf::diffuse);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFFFF8000u, 2);

    // 60 degrees off the normal: half the light.
    light_along(0, std::sin(1.0471976f), std::cos(1.0471976f));
    draw_lit_quad(0xFF00FF00u, gfx::fvf::xyz | gfx::fvf::normal | gfx::fvf::diffuse);
    // The cosine of 60 degrees is 0.5, so red drops from 1.0 to 0x80 and green from 0.5 to 0x40.
    // Alpha comes from the material and is not dimmed.
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF804000u, 2);
}

TEST_F(Lighting, EnablingAnUnsetLightGivesTheDefaultWhiteLightAlongZ)
{
    gfx::Material material;
    material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    device().set_material(material);
    // Light 3 was never passed to set_light(), so enabling it must create the default:
    // directional, white and pointing along +z, straight at the quad.
    device().light_enable(3, true);
    // This format has no diffuse colour, so the material is used although ColorVertex was left on.
    draw_lit_quad(0, gfx::fvf::xyz | gfx::fvf::normal);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFFFF8040u, 2);
}

TEST_F(Lighting, VertexColourIsTheDiffuseMaterialByDefault)
{
    light_along(0, 0, 1);
    draw_lit_quad(0x8000FF00u, gfx::fvf::xyz | gfx::fvf::normal | gfx::fvf::diffuse);
    // No material is set, so both the green and the alpha of 0x80 can only have come from the
    // vertices.
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0x8000FF00u, 2);
}

TEST_F(Lighting, SpecularIsAddedOnlyWhenEnabled)
{
    gfx::Material material;
    // Black diffuse leaves the highlight as the only source of colour.
    material.diffuse = {0, 0, 0, 1};
    material.specular = {0.5f, 0.5f, 0.5f, 0};
    material.power = 40.0f;
    device().set_material(material);
    // Without a local viewer the view direction is the same for all vertices and lines up with
    // light and normal. The highlight factor is then 1, and 1 to the power of 40 is still 1. A
    // local viewer at the origin would see the corners at an angle and weaken it.
    device().set_render_state(gfx::RenderState::LocalViewer, 0);
    light_along(0, 0, 1);
    draw_lit_quad(0, gfx::fvf::xyz | gfx::fvf::normal);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF000000u, 2);
    device().set_render_state(gfx::RenderState::SpecularEnable, 1);
    draw_lit_quad(0, gfx::fvf::xyz | gfx::fvf::normal);
    // Only the switch has changed since the black result. The material's specular of 0.5 times the
    // white light gives 0x80.
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF808080u, 2);
}

TEST_F(Lighting, GlobalAmbientLightsTheAmbientMaterial)
{
    gfx::Material material;
    material.diffuse = {0, 0, 0, 1};
    material.ambient = {1, 1, 1, 1};
    device().set_material(material);
    device().set_render_state(gfx::RenderState::Ambient, 0xFF404040u);
    // No light is enabled, so the global ambient times the white ambient material is all that
    // reaches the quad. Alpha still comes from the diffuse material.
    draw_lit_quad(0, gfx::fvf::xyz | gfx::fvf::normal);
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF404040u, 2);
}

TEST_F(FixedFunction, ProgramCacheIgnoresStateThatDoesNotChangeThePicture)
{
    const auto texture = argb_texture(device(), 1, 1, {0xFFFFFFFFu});
    (void)device().set_texture(0, texture.get());
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    draw_screen_quad(device(), screen_quad(0, 0, 4, 4, 0xFFFFFFFFu));
    // The baseline is taken after the first draw, so the checks below compare differences and do
    // not depend on how many programs were built before.
    const std::uint64_t built = device().stats().programs_built;
    // An argument the operation does not read, and a stage after the disabled one.
    set_stage(device(), 0, TextureStageState::ColorArg2, ta::tfactor);
    // Stage 1 is disabled by default and ends the chain, so stage 2 is not reached whatever its
    // operation is.
    set_stage(device(), 2, TextureStageState::ColorOp, op(TextureOp::Modulate));
    draw_screen_quad(device(), screen_quad(0, 0, 4, 4, 0xFFFFFFFFu));
    EXPECT_EQ(device().stats().programs_built, built);
    // A real change builds one more, and going back reuses the first.
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::Modulate));
    draw_screen_quad(device(), screen_quad(0, 0, 4, 4, 0xFFFFFFFFu));
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    draw_screen_quad(device(), screen_quad(0, 0, 4, 4, 0xFFFFFFFFu));
    // Three more draws, but only the one with Modulate needed a new program: the last state equals
    // the first and finds its program still in the cache.
    EXPECT_EQ(device().stats().programs_built, built + 1);
}

TEST_F(FixedFunction, UserFragmentProgramReadsTheFixedFunctionInputs)
{
    std::shared_ptr<gfx::ShaderProgram> program;
    std::string log;
    // With an empty vertex source the fixed-function vertex side stays in use and passes the
    // diffuse colour on as vl_color0.
    ASSERT_EQ(device().create_shader_program("", "uniform vec4 tint;\nvoid main() { vl_frag_color = vl_color0 * tint; }\n", program, &log),
              results::ok)
        << log;
    const int tint = program->uniform("tint");
    ASSERT_GE(tint, 0);
    // An unknown name gives -1, which is why a valid location is checked as 0 or above.
    EXPECT_EQ(program->uniform("missing"), -1);
    const float half_red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    program->set_floats(tint, half_red, 4);
    (void)device().set_shader_program(program.get());
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    // White times (1, 0, 0, 0.5) gives full red with alpha 0x80. The alpha is stored as it is and
    // not blended with the black behind it.
    EXPECT_PIXEL_NEAR(frame(), 8, 8, 0x80FF0000u, 2);

    std::shared_ptr<gfx::ShaderProgram> broken;
    // A source that does not compile is reported by the return code, leaves the output pointer
    // null and puts the reason in the log.
    EXPECT_EQ(device().create_shader_program("", "void main() { nonsense; }", broken, &log), results::fail);
    EXPECT_EQ(broken, nullptr);
    EXPECT_FALSE(log.empty());
}

}  // namespace
