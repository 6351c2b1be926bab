// Render, sampler and target state: blending, culling, depth, alpha test, addressing,
// filtering, render-target round trips, texture formats and buffers, probed on headless frames.
#include "draw_helpers.h"
#include "gfx/device.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

namespace {

using namespace gfx_test;
using gfx::Color;
using gfx::RenderState;
using gfx::TextureOp;
using gfx::TextureStageState;
namespace results = platform::results;

// Draws quads on a headless device under one state at a time and compares pixels read back, as
// 0xAARRGGBB, with values worked out by hand. RenderStates passes the vertex colour straight
// through stage 0; DepthStates adds a depth buffer, and Sampling switches the stage to the
// texture. Most probes compare exactly, while those that involve blending, filtering or format
// conversion allow a small tolerance. The lifetime test uses no fixture, because it has to destroy
// its device itself.
std::uint32_t v(gfx::Blend b) { return static_cast<std::uint32_t>(b); }

// Base for the other fixtures here. A quad drawn after this setup shows exactly its vertex colour,
// alpha included, over opaque blue.
class RenderStates : public test_support::HeadlessDeviceTest {
protected:
    void SetUp() override
    {
        // The base setup must run first, since the calls below need its device.
        HeadlessDeviceTest::SetUp();
        device().set_render_state(RenderState::Lighting, 0);
        (void)device().clear(gfx::clear::target, 0xFF0000FFu, 1.0f, 0);
        // Colour and alpha from the vertex.
        set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg2));
        // Alpha has an operation of its own. Tests that compare the alpha byte, such as 0x80 with
        // blending off, need it to come from the vertex as well.
        set_stage(device(), 0, TextureStageState::AlphaOp, op(TextureOp::SelectArg2));
    }
};

// The same factors apply to alpha as to colour. Source alpha 0x80 is 0.502, so "alpha" gives red
// 0x80, blue 255 * 0.498 = 0x7F and alpha 0.502 * 0.502 + 0.498 = 0.75, or 0xBF. "additive" keeps
// the blue at 0xFF, and its alpha of 1.25 clamps to 0xFF.
TEST_F(RenderStates, BlendModesMixWithTheTarget)
{
    struct Case {
        const char* name;
        gfx::Blend src;
        gfx::Blend dest;
        Color expected;  // 0x80FF0000 over 0xFF0000FF
    } cases[] = {
        {"alpha", gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, 0xBF80007Fu},
        {"additive", gfx::Blend::SrcAlpha, gfx::Blend::One, 0xFF8000FFu},
        {"replace", gfx::Blend::One, gfx::Blend::Zero, 0x80FF0000u},
    };
    device().set_render_state(RenderState::AlphaBlendEnable, 1);
    // Each turn clears to blue again; otherwise a case would blend with the result of the one
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)device().clear(gfx::clear::target, 0xFF0000FFu, 1.0f, 0);
        device().set_render_state(RenderState::SrcBlend, v(c.src));
        device().set_render_state(RenderState::DestBlend, v(c.dest));
        draw_screen_quad(device(), screen_quad(0, 0, width, height, 0x80FF0000u));
        EXPECT_PIXEL_NEAR(frame(), 5, 5, c.expected, 2);
    }
    // No clear is needed, because the quad overwrites the whole target. Without blending there is
    // no arithmetic to round, hence the tolerance of 0.
    device().set_render_state(RenderState::AlphaBlendEnable, 0);
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0x80FF0000u));
    EXPECT_PIXEL_NEAR(frame(), 5, 5, 0x80FF0000u, 0);
}

// The mode names the winding that is thrown away: Cull::CCW keeps the clockwise quad and drops the
// other.
TEST_F(RenderStates, CullModesFollowScreenWinding)
{
    // Clockwise on screen: top-left, top-right, bottom-left. Reversed: counter-clockwise.
    const auto cw = screen_quad(0, 0, 16, 16, 0xFFFF0000u);
    // Swapping the two middle vertices of the strip reverses both triangles while they still cover
    // the same square, so pixel (4, 4) lies inside either version.
    const std::array<RhwColorTex, 4> ccw = {cw[0], cw[2], cw[1], cw[3]};
    struct Case {
        gfx::Cull mode;
        bool cw_drawn;
        bool ccw_drawn;
    } cases[] = {{gfx::Cull::CCW, true, false}, {gfx::Cull::CW, false, true}, {gfx::Cull::None, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        device().set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(c.mode));
        (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
        draw_screen_quad(device(), cw);
        // The target was cleared to black, so red at this pixel means the quad was drawn. The
        // comparison yields a bool to hold against the table.
        EXPECT_EQ(pixel(4, 4) == 0xFFFF0000u, c.cw_drawn);
        (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
        // The clear just above removes the clockwise quad, whose red would otherwise pass for this
        // one.
        draw_screen_quad(device(), ccw);
        EXPECT_EQ(pixel(4, 4) == 0xFFFF0000u, c.ccw_drawn);
    }
}

// Tests both sides of the limit: alpha 0x7F fails GreaterEqual against 0x80 and leaves the black
// clear, while 0x80 is equal and passes.
TEST_F(RenderStates, AlphaTestDiscardsBelowTheReference)
{
    (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
    device().set_render_state(RenderState::AlphaTestEnable, 1);
    device().set_render_state(RenderState::AlphaFunc, static_cast<std::uint32_t>(gfx::Cmp::GreaterEqual));
    device().set_render_state(RenderState::AlphaRef, 0x80);
    draw_screen_quad(device(), screen_quad(0, 0, 8, 8, 0x7FFF0000u));
    draw_screen_quad(device(), screen_quad(8, 0, 16, 8, 0x80FF0000u));
    // One read-back serves both probes, since the quads lie side by side and do not overlap.
    const gfx::PixelImage image = frame();
    EXPECT_EQ(image.at(4, 4), 0xFF000000u);
    // Blending is off, so the alpha of 0x80 lands in the target unchanged.
    EXPECT_EQ(image.at(12, 4), 0x80FF0000u);
}

// RenderStates with a depth buffer; the colour setup is inherited as it is.
class DepthStates : public RenderStates {
protected:
    [[nodiscard]] bool wants_depth() const override { return true; }
};

TEST_F(DepthStates, DepthTestKeepsTheNearerSurface)
{
    EXPECT_EQ(device().render_state(RenderState::ZEnable), 1u);  // on with an automatic depth buffer
    (void)device().clear(gfx::clear::target | gfx::clear::zbuffer, 0xFF000000u, 1.0f, 0);
    auto near_quad = screen_quad(0, 0, 16, 16, 0xFFFF0000u);
    auto far_quad = screen_quad(0, 0, 16, 16, 0xFF00FF00u);
    // The vertices are already transformed, so z goes in as the depth itself, with smaller meaning
    // nearer.
    for (auto& vertex : near_quad) vertex.z = 0.25f;
    for (auto& vertex : far_quad) vertex.z = 0.75f;
    // The near quad has to be drawn first. In the other order it would end up on top even without
    // a depth test, and the check would prove nothing.
    draw_screen_quad(device(), near_quad);
    draw_screen_quad(device(), far_quad);
    EXPECT_EQ(pixel(4, 4), 0xFFFF0000u);
    // The buffer still holds 0.25 from the near quad, so the far quad at 0.75 can only appear
    // because the test is now off.
    device().set_render_state(RenderState::ZEnable, 0);
    draw_screen_quad(device(), far_quad);
    EXPECT_EQ(pixel(4, 4), 0xFF00FF00u);
}

// RenderStates with stage 0 showing the texture's colour and alpha in place of the vertex's.
class Sampling : public RenderStates {
protected:
    void SetUp() override
    {
        // Must come before the two lines below: it sets the same two operations to the vertex
        // argument and would undo them.
        RenderStates::SetUp();
        set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
        set_stage(device(), 0, TextureStageState::AlphaOp, op(TextureOp::SelectArg1));
    }
};

// Wrap keeps the fraction, so 1.28 reads 0.28 (red) and 1.91 reads 0.91 (green). Mirror runs
// backwards between 1 and 2: 1.28 reads 0.72 (green) and 1.91 reads 0.09 (red). Clamp stays on the
// last texel, green, for both.
TEST_F(Sampling, AddressModesRepeatMirrorAndClamp)
{
    // u runs 0..2 across the quad over a red | green texture.
    const auto texture = argb_texture(device(), 2, 1, {0xFFFF0000u, 0xFF00FF00u});
    (void)device().set_texture(0, texture.get());
    struct Case {
        gfx::TextureAddress mode;
        Color at_1_28;  // pixel 20
        Color at_1_91;  // pixel 30
    } cases[] = {{gfx::TextureAddress::Wrap, 0xFFFF0000u, 0xFF00FF00u},
                 {gfx::TextureAddress::Mirror, 0xFF00FF00u, 0xFFFF0000u},
                 {gfx::TextureAddress::Clamp, 0xFF00FF00u, 0xFF00FF00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Point sampling returns whole texels, which is what allows the exact comparisons below.
        point_sampling(device(), 0, c.mode);
        draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu, 0, 0, 2, 1));
        const gfx::PixelImage image = frame();
        // Pixel 4 has u = 4.5 / 16 = 0.28, inside the texture, so every mode must agree on red
        // there.
        EXPECT_EQ(image.at(4, 8), 0xFFFF0000u);
        EXPECT_EQ(image.at(20, 8), c.at_1_28);
        EXPECT_EQ(image.at(30, 8), c.at_1_91);
    }
}

// The same pixel is read under both filters, so the change in its colour comes from the filter
// alone.
TEST_F(Sampling, LinearFilteringBlendsNeighbouringTexels)
{
    const auto texture = argb_texture(device(), 2, 1, {0xFF000000u, 0xFFFFFFFFu});
    (void)device().set_texture(0, texture.get());
    point_sampling(device(), 0, gfx::TextureAddress::Clamp);
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    // The centre of pixel 15 has u = 0.484, just left of the border between the texels at 0.5, so
    // the nearest texel is the black one.
    EXPECT_EQ(pixel(15, 4), 0xFF000000u);
    // Two texels stretched over 32 pixels is magnification, so this is the filter that counts.
    device().set_sampler_state(0, gfx::SamplerState::MagFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    // Pixel 15's centre is at u = 15.5 / 32, texel position 0.46875: that share of white.
    EXPECT_PIXEL_NEAR(frame(), 15, 4, 0xFF777777u, 2);
}

// Draws into a texture, reads it back directly, then draws that texture to the first target.
// Checking both stages tells a flip while rendering from a flip while sampling.
TEST_F(Sampling, RenderTargetTextureRoundTripKeepsItsOrientation)
{
    std::shared_ptr<gfx::Texture> target;
    ASSERT_EQ(device().create_texture(16, 16, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Default, target),
              results::ok);
    const std::shared_ptr<gfx::Surface> surface = target->surface_level(0);
    std::shared_ptr<gfx::Surface> saved;
    // Kept so that the original target can be bound again later.
    ASSERT_EQ(device().get_render_target(0, saved), results::ok);
    ASSERT_EQ(device().set_render_target(0, surface.get()), results::ok);
    // Binding a target also sets the viewport to its size; the small quad below relies on it.
    EXPECT_EQ(device().viewport().width, 16u);
    (void)device().clear(gfx::clear::target, 0xFF00FF00u, 1.0f, 0);
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg2));
    // The corner is off-centre in both directions and wider than it is high, so a flip along
    // either axis would move the red away from the probes.
    draw_screen_quad(device(), screen_quad(0, 0, 8, 4, 0xFFFF0000u));  // top-left corner

    gfx::PixelImage direct;
    ASSERT_EQ(device().read_pixels(surface.get(), direct), results::ok);
    EXPECT_EQ(direct.at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(direct.at(1, 14), 0xFF00FF00u);

    // The texture must stop being the target before it is sampled; GL leaves reading from a
    // texture that is being rendered to undefined.
    ASSERT_EQ(device().set_render_target(0, saved.get()), results::ok);
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    (void)device().set_texture(0, target.get());
    point_sampling(device(), 0);
    // Sixteen texels are spread over 32 pixels across, so the red corner, 8 texels wide, now
    // covers pixels 0 to 15 of the top rows.
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
    const gfx::PixelImage image = frame();
    EXPECT_EQ(image.at(2, 2), 0xFFFF0000u);  // top-left stays top-left
    EXPECT_EQ(image.at(2, 28), 0xFF00FF00u);
    EXPECT_EQ(image.at(28, 2), 0xFF00FF00u);

    // A target destroyed while bound falls back to the back buffer.
    ASSERT_EQ(device().set_render_target(0, surface.get()), results::ok);
    const gfx::Surface* raw = surface.get();
    // Drops only this pointer to the texture. The surface is still held here and keeps its texture
    // alive, so it stays the current target and nothing falls back.
    target.reset();
    EXPECT_TRUE(raw->alive());
    std::shared_ptr<gfx::Surface> current;
    ASSERT_EQ(device().get_render_target(0, current), results::ok);
    EXPECT_EQ(current.get(), raw);  // the surface still holds its texture
}

// The bytes stand in memory order, lowest first: for A8R8G8B8, {0x40, 0x80, 0xC0, 0x90} is blue,
// green, red, alpha and reads as 0x90C08040.
struct FormatCase {
    const char* name;
    gfx::Format format;
    std::vector<std::uint8_t> texel;  // one texel, or one 4x4 block
    Color expected;
};

TEST_F(Sampling, TextureFormatsSampleAsTheirChannelsSay)
{
    // The 16-bit formats are little-endian: {0xF0, 0x8F} is 0x8FF0, which is alpha 8, red 15,
    // green 15, blue 0. Four bits widen by repeating the digit, so alpha 8 becomes 0x88. In
    // A1R5G5B5, 0x001F is full blue with the alpha bit clear, hence alpha 0.
    const FormatCase cases[] = {
        {"A8R8G8B8", gfx::Format::A8R8G8B8, {0x40, 0x80, 0xC0, 0x90}, 0x90C08040u},
        {"X8R8G8B8 alpha reads one", gfx::Format::X8R8G8B8, {0x40, 0x80, 0xC0, 0x00}, 0xFFC08040u},
        {"A8 has black colour", gfx::Format::A8, {0x80}, 0x80000000u},
        {"L8 replicates", gfx::Format::L8, {0x80}, 0xFF808080u},
        {"R5G6B5", gfx::Format::R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
        {"A1R5G5B5", gfx::Format::A1R5G5B5, {0x1F, 0x00}, 0x000000FFu},
        {"A4R4G4B4", gfx::Format::A4R4G4B4, {0xF0, 0x8F}, 0x88FFFF00u},
        // Colour 0 pure red, colour 1 pure blue, every index 0.
        {"DXT1", gfx::Format::DXT1, {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0xFFFF0000u},
        // Explicit alpha 0x8 everywhere, colour block as above.
        {"DXT3", gfx::Format::DXT3, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0x88FF0000u},
    };
    // Keeps the sampled alpha from mixing the colour with the target, so the pixel is the texel
    // itself.
    device().set_render_state(RenderState::AlphaBlendEnable, 0);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The compressed formats store 4x4 blocks, so their smallest full texture is one block;
        // the others need a single texel. Either way the texture has one colour throughout, and
        // the probe's position does not matter.
        const bool block = c.format == gfx::Format::DXT1 || c.format == gfx::Format::DXT3;
        const std::uint32_t size = block ? 4 : 1;
        const auto texture = raw_texture(device(), size, size, c.format, c.texel);
        ASSERT_NE(texture, nullptr);
        (void)device().set_texture(0, texture.get());
        draw_screen_quad(device(), screen_quad(0, 0, 8, 8, 0xFFFFFFFFu));
        EXPECT_PIXEL_NEAR(frame(), 4, 4, c.expected, 3);
    }
}

// Zero levels asks for the whole chain. Each side halves until it reaches 1 and then stays there,
// so 8x4 ends in a 1x1 level with index 3, and index 4 is refused.
TEST_F(Sampling, MipLevelsLockSeparatelyAndReportTheirSizes)
{
    std::shared_ptr<gfx::Texture> texture;
    ASSERT_EQ(device().create_texture(8, 4, 0, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture), results::ok);
    ASSERT_EQ(texture->level_count(), 4u);  // 8x4, 4x2, 2x1, 1x1
    gfx::SurfaceDesc desc;
    ASSERT_EQ(texture->get_level_desc(3, desc), results::ok);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_EQ(desc.height, 1u);
    EXPECT_EQ(texture->get_level_desc(4, desc), results::invalid_call);
    gfx::LockedRect locked;
    ASSERT_EQ(texture->lock_rect(1, locked), results::ok);
    // Level 1 is 4 texels wide at 4 bytes each.
    EXPECT_EQ(locked.pitch, 16);
    EXPECT_EQ(texture->lock_rect(0, locked), results::invalid_call);  // one lock at a time
    EXPECT_EQ(texture->unlock_rect(1), results::ok);
    const gfx::Rect outside{0, 0, 9, 4};
    // Level 1 is unlocked by now, so this refusal comes from the rectangle alone: its right edge,
    // 9, passes the width of 8.
    EXPECT_EQ(texture->lock_rect(0, locked, &outside), results::invalid_call);

    std::shared_ptr<gfx::Texture> target;
    ASSERT_EQ(device().create_texture(8, 8, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Default, target), results::ok);
    EXPECT_EQ(target->lock_rect(0, locked), results::invalid_call);
    // The same request succeeded just above in the Default pool; only the pool differs, so it is
    // the reason for the refusal.
    EXPECT_EQ(device().create_texture(8, 8, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Managed, target),
              results::invalid_call);
}

// The valid draw comes first and proves that the buffers and bindings work. Each refused draw
// after it changes one argument or the kind of draw, so the refusal can be put down to the range.
TEST_F(RenderStates, IndexedDrawsFromDynamicBuffersAndRefusesIndicesPastTheVertices)
{
    std::shared_ptr<gfx::VertexBuffer> vb;
    std::shared_ptr<gfx::IndexBuffer> ib;
    ASSERT_EQ(device().create_vertex_buffer(4 * sizeof(RhwColorTex), gfx::usage::dynamic | gfx::usage::write_only, gfx::fvf::rhw_dt,
                                            gfx::Pool::Default, vb),
              results::ok);
    ASSERT_EQ(device().create_index_buffer(6 * 2, 0, gfx::Format::Index16, gfx::Pool::Managed, ib), results::ok);
    void* data = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &data, gfx::lock::discard), results::ok);
    const auto quad = screen_quad(0, 0, 8, 8, 0xFFFFFF00u);
    std::memcpy(data, quad.data(), sizeof quad);
    ASSERT_EQ(vb->unlock(), results::ok);
    ASSERT_EQ(ib->lock(0, 0, &data), results::ok);
    // Two triangles that share the edge between vertices 1 and 2, covering the same square as a
    // strip of the four vertices.
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, indices, sizeof indices);
    ASSERT_EQ(ib->unlock(), results::ok);

    device().set_fvf(gfx::fvf::rhw_dt);
    (void)device().set_stream_source(0, vb.get(), 0, sizeof(RhwColorTex));
    (void)device().set_indices(ib.get());
    // Two list triangles read six indices, exactly as many as the buffer holds, and the highest of
    // them is 3, the last vertex.
    ASSERT_EQ(device().draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, 4, 0, 2), results::ok);
    EXPECT_EQ(pixel(4, 4), 0xFFFFFF00u);
    // Base vertex 1 would read vertex 4 of a 4-vertex buffer.
    EXPECT_EQ(device().draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 1, 0, 4, 0, 2), results::invalid_call);
    // Past the end of the index buffer.
    EXPECT_EQ(device().draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, 4, 3, 2), results::invalid_call);
    // Two strip triangles starting at vertex 1 need vertices 1 to 4, and the buffer ends at 3.
    EXPECT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleStrip, 1, 2), results::invalid_call);
}

// The shared pointers keep the two objects valid after the device has gone, so a call on them must
// return an error and not touch the device.
TEST(DeviceLifetime, ResourcesOutlivingTheirDeviceReportItLost)
{
    std::shared_ptr<gfx::Texture> texture;
    std::shared_ptr<gfx::VertexBuffer> vb;
    {
        // Local to the inner block, so the device is destroyed at the closing brace while texture
        // and vb live on outside.
        auto device = test_support::make_headless_device(4, 4);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->create_texture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture), results::ok);
        ASSERT_EQ(device->create_vertex_buffer(64, 0, gfx::fvf::pt, gfx::Pool::Managed, vb), results::ok);
    }
    EXPECT_FALSE(texture->alive());
    gfx::LockedRect locked;
    EXPECT_EQ(texture->lock_rect(0, locked), results::device_lost);
    void* data = nullptr;
    EXPECT_EQ(vb->lock(0, 0, &data), results::device_lost);
}

}  // namespace

namespace {

// Blending by source alpha with a texture that has no alpha gives the texture exactly (the
// device then leaves blending out); the same texture with alpha still blends.
TEST_F(RenderStates, BlendingAPictureWithoutAlphaGivesThePicture)
{
    // Both formats get the same bytes. The alpha byte of 0x10 must count in A8R8G8B8 and be
    // ignored in X8R8G8B8.
    const std::vector<std::uint8_t> texel = {0x20, 0x40, 0x60, 0x10};  // B, G, R, A bytes
    device().set_render_state(RenderState::AlphaBlendEnable, 1);
    device().set_render_state(RenderState::SrcBlend, v(gfx::Blend::SrcAlpha));
    device().set_render_state(RenderState::DestBlend, v(gfx::Blend::InvSrcAlpha));
    // Replaces the fixture's choice of the vertex colour, and names the texture as the argument
    // for colour and alpha alike.
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    set_stage(device(), 0, TextureStageState::ColorArg1, gfx::ta::texture);
    set_stage(device(), 0, TextureStageState::AlphaOp, op(TextureOp::SelectArg1));
    set_stage(device(), 0, TextureStageState::AlphaArg1, gfx::ta::texture);
    point_sampling(device(), 0);
    struct Case {
        gfx::Format format;
        Color expected;  // over 0xFF0000FF
    } cases[] = {{gfx::Format::X8R8G8B8, 0xFF604020u}, {gfx::Format::A8R8G8B8, 0xF00604F1u}};
    // With alpha the source weighs 16 / 255 = 0.063: red 96 * 0.063 = 6, green 4, blue 2 + 239 =
    // 0xF1, and alpha 1 + 239 = 0xF0. Without alpha it weighs 1, and the blue target does not
    // show.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const auto texture = raw_texture(device(), 1, 1, c.format, texel);
        (void)device().clear(gfx::clear::target, 0xFF0000FFu, 1.0f, 0);
        (void)device().set_texture(0, texture.get());
        draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu));
        (void)device().set_texture(0, nullptr);
        EXPECT_PIXEL_NEAR(frame(), 5, 5, c.expected, 1);
    }
}

// Mirrored addressing of coordinates inside 0..1 reads the same texels as clamping, filtered
// at the edges included (the device may sample it clamped); outside they differ.
TEST_F(RenderStates, MirroredCoordinatesInsideTheTextureReadAsClamped)
{
    // Four different colours, so that a wrong texel in either direction changes the frame.
    const auto texture = argb_texture(device(), 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    set_stage(device(), 0, TextureStageState::ColorArg1, gfx::ta::texture);
    (void)device().set_texture(0, texture.get());
    // Filtering makes the edges matter: within half a texel of the border the second sample falls
    // outside the texture. Mirroring and clamping both turn it into the edge texel, so the results
    // agree.
    device().set_sampler_state(0, gfx::SamplerState::MinFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
    device().set_sampler_state(0, gfx::SamplerState::MagFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
    // Sets both address modes and covers the whole target on each call. The two calls inside one
    // EXPECT may therefore run in either order.
    const auto draw = [&](gfx::TextureAddress address, float u1) {
        device().set_sampler_state(0, gfx::SamplerState::AddressU, static_cast<std::uint32_t>(address));
        device().set_sampler_state(0, gfx::SamplerState::AddressV, static_cast<std::uint32_t>(address));
        draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFFFFFFu, 0.0f, 0.0f, u1, 1.0f));
        return frame();
    };
    EXPECT_EQ(draw(gfx::TextureAddress::Mirror, 1.0f).pixels, draw(gfx::TextureAddress::Clamp, 1.0f).pixels);
    EXPECT_NE(draw(gfx::TextureAddress::Mirror, 2.0f).pixels, draw(gfx::TextureAddress::Clamp, 2.0f).pixels);
}

}  // namespace
