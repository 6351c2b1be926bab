// The per-frame path of the device allocates nothing: a steady-state frame (states, transforms,
// a dynamic buffer refilled, buffer, indexed and user-memory draws, a user program with a
// changed uniform, present) is run with the global operator new counting. Its own binary,
// because it replaces operator new for the whole process.
#include "draw_helpers.h"
#include "gfx/device.h"
#include "gfx/math.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include <dlfcn.h>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

// The software GL driver compiles shader variants with LLVM whenever it meets a new raster
// case, which can be any frame; its allocations are not the engine's and are not counted.
bool from_driver(const void* caller)
{
    Dl_info info{};
    if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr) return false;
    const std::string_view file = info.dli_fname;
    return file.find("LLVM") != std::string_view::npos || file.find("_dri") != std::string_view::npos ||
           file.find("gallium") != std::string_view::npos;
}

void note(const void* caller)
{
    if (counting.load(std::memory_order_relaxed) && !from_driver(caller)) allocations.fetch_add(1);
}

void* checked(void* p)
{
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* aligned(std::size_t size, std::align_val_t align)
{
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

}  // namespace

// Each form notes its own caller, so none forwards to another.
void* operator new(std::size_t size)
{
    note(__builtin_return_address(0));
    return checked(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size)
{
    note(__builtin_return_address(0));
    return checked(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    note(__builtin_return_address(0));
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    note(__builtin_return_address(0));
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    note(__builtin_return_address(0));
    return checked(aligned(size, align));
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    note(__builtin_return_address(0));
    return checked(aligned(size, align));
}
// Every form above takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
        d.set_transform(gfx::TransformType::World, gfx::matrix_rotation_z(time));
        d.set_transform(gfx::TransformType::Projection, gfx::matrix_perspective_fov_lh(0.8f, 1.0f, 0.1f, 10.0f));
        d.set_transform(gfx::TransformType::View, gfx::matrix_translation(0.0f, 0.0f, 3.0f));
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
    allocations = 0;
    counting = true;
    frame_once(0.4f);
    frame_once(0.5f);
    counting = false;
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(device().stats().draws, draws + 8);
}

}  // namespace
