// The per-frame path of the device allocates nothing: a steady-state frame (states, transforms,
// a dynamic buffer refilled, buffer, indexed and user-memory draws, a user program with a
// changed uniform, shaders from bytecode with changed constants, present) is run with the global operator new counting
// (support/allocation_counter.h). Its own binary, because that replaces operator new for the
// whole process.
#include "draw_helpers.h"
#include "gfx/device.h"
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
        ASSERT_EQ(device().create_vertex_buffer(4 * sizeof(PosTex), gfx::usage::dynamic | gfx::usage::write_only,
                                                gfx::fvf::pt, gfx::Pool::Default, vertices_),
                  results::ok);
        ASSERT_EQ(device().create_index_buffer(6 * sizeof(std::uint16_t), 0, gfx::Format::Index16, gfx::Pool::Managed,
                                               indices_),
                  results::ok);
        void* bits = nullptr;
        ASSERT_EQ(indices_->lock(0, 0, &bits, 0), results::ok);
        const std::uint16_t strip[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(bits, strip, sizeof strip);
        ASSERT_EQ(indices_->unlock(), results::ok);
        ASSERT_EQ(device().create_shader_program({}, "uniform vec4 tint;\nvoid main() { vl_frag_color = tint * vl_color0; }\n",
                                                 program_),
                  results::ok);
        tint_ = program_->uniform("tint");
        ASSERT_GE(tint_, 0);
        // vs_1_1: oPos = v0, oD0 = c0; ps_2_0: oC0 = v0 * c0.
        static constexpr std::uint32_t vs[] = {0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x00000001, 0xc00f0000,
                                               0x90e40000, 0x00000001, 0xd00f0000, 0xa0e40000, 0x0000ffff};
        static constexpr std::uint32_t ps[] = {0xffff0200, 0x0200001f, 0x80000000, 0x900f0000, 0x03000005, 0x800f0800,
                                               0x90e40000, 0xa0e40000, 0x0000ffff};
        ASSERT_EQ(device().create_vertex_shader(vs, vertex_shader_), results::ok);
        ASSERT_EQ(device().create_pixel_shader(ps, pixel_shader_), results::ok);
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

        // The quad through translated shaders, both stages and each alone, constants changed.
        const float colour[4] = {time, 0.5f, 1.0f, 1.0f};
        d.set_vertex_shader_constant_f(0, colour, 1);
        d.set_pixel_shader_constant_f(0, colour, 1);
        d.set_vertex_shader(vertex_shader_.get());
        d.set_pixel_shader(pixel_shader_.get());
        d.set_fvf(gfx::fvf::pt);
        (void)d.set_stream_source(0, vertices_.get(), 0, sizeof(PosTex));
        EXPECT_EQ(d.draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, 4, 0, 2), results::ok);
        d.set_pixel_shader(nullptr);
        EXPECT_EQ(d.draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, 4, 0, 2), results::ok);
        d.set_vertex_shader(nullptr);
        d.set_pixel_shader(pixel_shader_.get());
        d.set_fvf(gfx::fvf::rhw_dt);
        EXPECT_EQ(d.draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, screen.data(), sizeof screen[0]), results::ok);
        d.set_pixel_shader(nullptr);

        ASSERT_EQ(d.end_scene(), results::ok);
        ASSERT_EQ(d.present(), results::ok);
    }

    std::shared_ptr<gfx::Texture> texture_;
    std::shared_ptr<gfx::VertexBuffer> vertices_;
    std::shared_ptr<gfx::IndexBuffer> indices_;
    std::shared_ptr<gfx::ShaderProgram> program_;
    std::shared_ptr<gfx::VertexShader> vertex_shader_;
    std::shared_ptr<gfx::PixelShader> pixel_shader_;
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
    EXPECT_EQ(device().stats().draws, draws + 14);
}

}  // namespace
