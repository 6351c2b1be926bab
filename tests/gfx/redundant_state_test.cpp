// Setting a state to the value it already has sends nothing to GL: after one draw with a
// state, setting it again and drawing again costs exactly the draw call.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "draw_helpers.h"
#include "gfx/device.h"
#include "support/headless_device.h"

namespace {

using namespace gfx_test;
using gfx::RenderState;
using gfx::TextureStageState;
namespace results = platform::results;

// Measures state filtering by the number of GL calls one draw makes, read from the device's own
// counter. SetUp binds a quad that covers the whole target and makes a texture, and draw_calls()
// draws that quad and returns how far the counter moved. The test first learns what a bare draw
// costs, then for each case sets the state, draws, sets it again and draws again. Nothing is reset
// between cases, so each one runs on top of the states left by those before it.
class RedundantState : public test_support::HeadlessDeviceTest {
protected:
    [[nodiscard]] bool wants_depth() const override { return true; }
    void SetUp() override
    {
        // Comes first because the rest of the setup goes through device().
        HeadlessDeviceTest::SetUp();
        // sizeof quad is the byte size of the vertices only because the quad is a fixed-size
        // array; a vector here would give the wrong size.
        const auto quad = screen_quad(0, 0, width, height, 0xFF808080u);
        ASSERT_EQ(device().create_vertex_buffer(sizeof quad, 0, gfx::fvf::rhw_dt, gfx::Pool::Managed, buffer_), results::ok);
        void* data = nullptr;
        ASSERT_EQ(buffer_->lock(0, sizeof quad, &data, 0), results::ok);
        std::memcpy(data, quad.data(), sizeof quad);
        ASSERT_EQ(buffer_->unlock(), results::ok);
        // Made here but not bound, so the cases before "texture stage" draw untextured.
        texture_ = argb_texture(device(), 2, 2, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu});
        // The format and the stream stay bound for the whole test; draw_calls() relies on that, so
        // no case may change them.
        device().set_fvf(gfx::fvf::rhw_dt);
        (void)device().set_stream_source(0, buffer_.get(), 0, sizeof(RhwColorTex));
    }
    // GL calls made by one draw of the quad.
    std::uint64_t draw_calls()
    {
        // The counter is read after the setters have run, so only calls made during the draw
        // itself are counted. A case that reaches GL must therefore send its state with the draw
        // and not from the setter.
        const std::uint64_t before = device().stats().gl_calls;
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. Two strip triangles use all four vertices.
        EXPECT_EQ(device().draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2), results::ok);
        return device().stats().gl_calls - before;
    }

    std::shared_ptr<gfx::VertexBuffer> buffer_;
    std::shared_ptr<gfx::Texture> texture_;
};

TEST_F(RedundantState, SettingAStateAgainSendsNothing)
{
    // The last but one case captures these locals by reference, so they must live as long as the
    // array of cases.
    gfx::Light light;
    light.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    light.direction = {0.0f, 0.0f, 1.0f};
    gfx::Material material;
    material.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    const core::Matrix moved = core::matrix_translation(1.0f, 2.0f, 3.0f);
    struct Case {
        const char* name;
        // std::function lets lambdas with different captures, or none, share one array.
        std::function<void(gfx::Device&)> set;
        bool reaches_gl = true;  // false: the first setting changes nothing this draw uses
    } cases[] = {
        {"blend",
         [](gfx::Device& d) {
             d.set_render_state(RenderState::AlphaBlendEnable, 1);
             d.set_render_state(RenderState::SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha));
             d.set_render_state(RenderState::DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha));
             d.set_render_state(RenderState::BlendFactor, 0x80808080u);
         }},
        {"depth",
         [](gfx::Device& d) {
             // Already 1 on a device with an automatic depth buffer, so the change comes from the
             // two states below.
             d.set_render_state(RenderState::ZEnable, 1);
             d.set_render_state(RenderState::ZFunc, static_cast<std::uint32_t>(gfx::Cmp::Always));
             d.set_render_state(RenderState::ZWriteEnable, 0);
         }},
        {"stencil",
         [](gfx::Device& d) {
             d.set_render_state(RenderState::StencilEnable, 1);
             // Wider than eight bits: the low byte alone is 0x02. Whichever form the device
             // compares, the second setting must count as equal.
             d.set_render_state(RenderState::StencilRef, 0x102);
             d.set_render_state(RenderState::TwoSidedStencilMode, 1);
             d.set_render_state(RenderState::CcwStencilPass, static_cast<std::uint32_t>(gfx::StencilOp::Incr));
         }},
        {"raster",
         [](gfx::Device& d) {
             d.set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
             d.set_render_state(RenderState::ColorWriteEnable, 0x7);
         }},
        {"scissor",
         [](gfx::Device& d) {
             d.set_render_state(RenderState::ScissorTestEnable, 1);
             (void)d.set_scissor_rect({2, 3, 20, 21});
         }},
        {"viewport",
         [](gfx::Device& d) {
             (void)d.set_viewport({1, 2, 16, 16, 0.25f, 0.75f});
         }},
        {"alpha test",
         [](gfx::Device& d) {
             // The quad's alpha is 0xFF, which is greater than 0x40, so it still passes the test.
             d.set_render_state(RenderState::AlphaTestEnable, 1);
             d.set_render_state(RenderState::AlphaFunc, static_cast<std::uint32_t>(gfx::Cmp::Greater));
             d.set_render_state(RenderState::AlphaRef, 0x40);
         }},
        {"texture stage",
         [this](gfx::Device& d) {
             (void)d.set_texture(0, texture_.get());
             d.set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::Modulate2x));
             d.set_render_state(RenderState::TextureFactor, 0xFF102030u);
         }},
        {"sampler",
         [this](gfx::Device& d) {
             (void)d.set_texture(0, texture_.get());
             // The texture is still bound from the case before, so the filter and the address mode
             // are what is new here.
             d.set_sampler_state(0, gfx::SamplerState::MagFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
             d.set_sampler_state(0, gfx::SamplerState::AddressU, static_cast<std::uint32_t>(gfx::TextureAddress::Clamp));
         }},
        {"transforms and lighting",
         [&](gfx::Device& d) {
             // The quad's vertices are already in screen space and unlit, so none of this matters
             // to its draw.
             d.set_transform(gfx::TransformType::World, moved);
             d.set_transform(gfx::TransformType::Texture0, moved);
             d.set_light(0, light);
             d.light_enable(0, true);
             d.set_material(material);
         },
         false},
        {"render target",
         [](gfx::Device& d) {
             std::shared_ptr<gfx::Surface> back;
             (void)d.get_back_buffer(back);
             (void)d.set_render_target(0, back.get());
         },
         false},
    };
    // The first draw also sends whatever state is still pending from the setup, so its count is
    // thrown away and the second one is the baseline.
    draw_calls();
    const std::uint64_t bare = draw_calls();
    EXPECT_EQ(bare, 1u) << "a repeated draw should send only the draw call";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(device());
        const std::uint64_t first = draw_calls();
        // With the flag false the first count is not checked at all; the case does not demand that
        // it equals the baseline.
        if (c.reaches_gl) {
            EXPECT_GT(first, bare) << "the state should have reached GL once";
        }
        // The draw above has to come between the two settings: it sends the pending change, so
        // that anything counted now is a repeat.
        c.set(device());
        EXPECT_EQ(draw_calls(), bare);
    }
}

}  // namespace
