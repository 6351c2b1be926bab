// The per-frame path of the device allocates nothing: a steady-state frame (states, transforms,
// a dynamic buffer refilled, buffer, indexed and user-memory draws, a user program with a
// changed uniform, present) is run with the global operator new counting
// (support/allocation_counter.h). Its own binary, because that replaces operator new for the
// whole process.
#include "draw_helpers.h"
#include "media/effect_binary_conformance_blobs.h"
#include "gfx/device.h"
#include "media/effect.h"
#include "core/math.h"
#include "support/allocation_counter.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace gfx_test;
using gfx::RenderState;
using gfx::TextureOp;
using gfx::TextureStageState;
namespace results = platform::results;

class FrameAllocations : public test_support::HeadlessDeviceTest {
protected:
    bool wants_depth() const override { return true; }

    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        texture_ = argb_texture(device(), 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
        ASSERT_EQ(device().create_vertex_buffer(4 * sizeof(PosTex), gfx::usage::dynamic | gfx::usage::write_only, gfx::fvf::pt,
                                                gfx::Pool::Default, vertices_),
                  results::ok);
        ASSERT_EQ(device().create_index_buffer(6 * sizeof(std::uint16_t), 0, gfx::Format::Index16, gfx::Pool::Managed, indices_),
                  results::ok);
        void* bits = nullptr;
        ASSERT_EQ(indices_->lock(0, 0, &bits, 0), results::ok);
        const std::uint16_t strip[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(bits, strip, sizeof strip);
        ASSERT_EQ(indices_->unlock(), results::ok);
        ASSERT_EQ(device().create_shader_program({}, "uniform vec4 tint;\nvoid main() { vl_frag_color = tint * vl_color0; }\n", program_),
                  results::ok);
        tint_ = program_->uniform("tint");
        ASSERT_GE(tint_, 0);
    }

    void frame_once(float time)
    {
        gfx::Device& d = device();
        ASSERT_EQ(d.begin_scene(), results::ok);
        (void)d.clear(gfx::clear::target | gfx::clear::zbuffer, 0xFF000000u, 1.0f, 0);

        // Textured, blended quad from a dynamic vertex buffer refilled this frame.
        d.set_render_state(RenderState::Lighting, 0);
        d.set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
        d.set_render_state(RenderState::AlphaBlendEnable, 1);
        d.set_render_state(RenderState::SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha));
        d.set_render_state(RenderState::DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha));
        (void)d.set_texture(0, texture_.get());
        d.set_sampler_state(0, gfx::SamplerState::MagFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
        d.set_texture_stage_state(0, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::Modulate));
        d.set_transform(gfx::TransformType::World, core::matrix_rotation_z(time));
        d.set_transform(gfx::TransformType::Projection, core::matrix_perspective_fov_lh(0.8f, 1.0f, 0.1f, 10.0f));
        d.set_transform(gfx::TransformType::View, core::matrix_translation(0.0f, 0.0f, 3.0f));
        void* bits = nullptr;
        ASSERT_EQ(vertices_->lock(0, 0, &bits, gfx::lock::discard), results::ok);
        const PosTex quad[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
        std::memcpy(bits, quad, sizeof quad);
        ASSERT_EQ(vertices_->unlock(), results::ok);
        d.set_fvf(gfx::fvf::pt);
        (void)d.set_stream_source(0, vertices_.get(), 0, sizeof(PosTex));
        EXPECT_EQ(d.draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2), results::ok);
        (void)d.set_indices(indices_.get());
        EXPECT_EQ(d.draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, 4, 0, 2), results::ok);

        // A pre-transformed quad from user memory, untextured.
        (void)d.set_texture(0, nullptr);
        d.set_texture_stage_state(0, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::SelectArg2));
        const auto screen = screen_quad(4, 4, 12, 12, 0x80FFFFFFu);
        d.set_fvf(gfx::fvf::rhw_dt);
        EXPECT_EQ(d.draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, screen.data(), sizeof screen[0]), results::ok);

        // The same quad through a user program whose uniform changes every frame.
        const float tint[4] = {time, 1.0f, 1.0f, 1.0f};
        program_->set_floats(tint_, tint, 4);
        (void)d.set_shader_program(program_.get());
        EXPECT_EQ(d.draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, screen.data(), sizeof screen[0]), results::ok);
        (void)d.set_shader_program(nullptr);

        ASSERT_EQ(d.end_scene(), results::ok);
        ASSERT_EQ(d.present(), results::ok);
    }

    std::shared_ptr<gfx::Texture> texture_;
    std::shared_ptr<gfx::VertexBuffer> vertices_;
    std::shared_ptr<gfx::IndexBuffer> indices_;
    std::shared_ptr<gfx::ShaderProgram> program_;
    int tint_ = -1;
};

TEST_F(FrameAllocations, SteadyStateFrameAllocatesNothing)
{
    // Warm-up frames build the programs and let the GL driver settle.
    for (int i = 0; i < 3; ++i) frame_once(0.1f * static_cast<float>(i));
    const std::uint64_t draws = device().stats().draws;
    test_support::AllocationCount count;
    frame_once(0.4f);
    frame_once(0.5f);
    EXPECT_EQ(count.stop(), 0u);
    EXPECT_EQ(device().stats().draws, draws + 8);
}

// A compiled effect's passes: states from constants, a named parameter and an expression, a
// vertex shader with its constants, a sampler's states, and saving and restoring around them.
TEST_F(FrameAllocations, ACompiledEffectsPassesAllocateNothing)
{
    const auto blob = conformance::states_for_this_device();
    std::shared_ptr<media::Effect> effect;
    ASSERT_EQ(media::Effect::create(device(), {reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size() * 4}, effect), results::ok);
    const auto run = [&](float value) {
        effect->set_technique("tech0");
        const float camera[16] = {value, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6};
        effect->set_float_array("camera", camera, 16);
        std::uint32_t passes = 0;
        ASSERT_EQ(effect->begin(&passes, 0), results::ok);
        for (std::uint32_t p = 0; p < passes; ++p) {
            ASSERT_EQ(effect->begin_pass(p), results::ok);
            ASSERT_EQ(effect->commit_changes(), results::ok);
            ASSERT_EQ(effect->end_pass(), results::ok);
        }
        ASSERT_EQ(effect->end(), results::ok);
    };
    run(1.0f);
    test_support::AllocationCount count;
    run(2.0f);
    run(3.0f);
    EXPECT_EQ(count.stop(), 0u);
}

}  // namespace
