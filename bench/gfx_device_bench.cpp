// The graphics device beside plain OpenGL doing the same work in the same context:
//   - a full-screen textured pass at 1920x1080,
//   - 16384 alpha-blended sprites written every frame into a dynamic buffer,
//   - the CPU cost of one draw call with a cached fixed-function program,
//   - the same pass and draw call through shaders translated from Direct3D 9 bytecode (the
//     baselines are the same raw-GL programs written by hand),
//   - translating a 200-instruction shader's bytecode to GLSL.
// The GPU benchmarks end each iteration with glFinish so the time includes the drawing; the
// draw-call benchmark measures the CPU side, flushing every 256 draws to bound the queue.
// The baselines call GL directly (libepoxy), which is the point of a baseline.
#include "gfx/device.h"
#include "gfx/shader_bytecode.h"
#include "gfx/shader_glsl.h"
#include "raw_gl.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using bench::compile_program;
using bench::RawTarget;

constexpr std::uint32_t screen_w = 1920;
constexpr std::uint32_t screen_h = 1080;
// Four vertices per sprite make 16384 x 4 = 65536, exactly what 16-bit indices can address (0 to
// 65535). A larger count would need 32-bit indices in `sprite_indices` and in both sprite
// benchmarks.
constexpr std::uint32_t sprite_count = 16384;

// Vertex already in target pixels, for `fvf::rhw_dt`: 28 bytes of position, rhw, colour and
// coordinates. The device reads the fields by that format, so their order and types must stay in
// step with it.
struct RhwTex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// Vertex for `fvf::pct`, and also for the raw GL baselines, which give its layout as literal
// offsets: position at 0, colour at 12, coordinates at 16, 24 bytes in all. A changed field means
// changing those `glVertexAttribPointer` calls too.
struct Sprite {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// Aborts when creation fails, so callers use the result unchecked. The raw GL benchmarks call it
// as well, with a tiny back buffer, to have a context for their own GL calls; the device must
// therefore outlive their GL objects.
std::unique_ptr<gfx::Device> make_device(std::uint32_t w, std::uint32_t h)
{
    gfx::PresentParameters p;
    p.back_buffer_width = w;
    p.back_buffer_height = h;
    p.back_buffer_format = gfx::Format::A8R8G8B8;
    std::unique_ptr<gfx::Device> device;
    if (platform::failed(gfx::Device::create_headless(p, device))) std::abort();
    return device;
}

// Fills a one-level texture with the same noise on every run, so timings compare like with like.
// Callers hold the returned pointer for the whole benchmark, since `set_texture` is handed only
// the raw pointer.
std::shared_ptr<gfx::Texture> noise_texture(gfx::Device& device, std::uint32_t w, std::uint32_t h)
{
    std::shared_ptr<gfx::Texture> texture;
    (void)device.create_texture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture);
    gfx::LockedRect locked;
    (void)texture->lock_rect(0, locked);
    std::uint32_t seed = 1;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Rows are stepped by the locked pitch in bytes, before the cast to texels, because the
        // pitch may be larger than w * 4.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch));
        for (std::uint32_t x = 0; x < w; ++x) {
            // A linear congruential step that relies on unsigned wrap-around. The shift leaves 24
            // random bits for the colour, so alpha stays 0x80. The first texel: 1 * 214013 +
            // 2531011 = 2745024, shifted right by 8 is 0x29E2, giving 0x800029E2.
            seed = seed * 214013u + 2531011u;
            row[x] = 0x80000000u | (seed >> 8);
        }
    }
    (void)texture->unlock_rect(0);
    return texture;
}

// Positions arrive in clip space and pass through untouched. The attribute locations 0, 1 and 2
// are the ones the baselines set up with `glVertexAttribPointer`.
const char* raw_vs = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
out vec4 c; out vec2 t;
void main() { gl_Position = vec4(pos, 0.0, 1.0); c = color; t = uv; })";
// All three raw GL benchmarks link this stage, so each vertex stage must write `c` and `t` with
// these names and types. The benchmarks leave `tex` unset: a sampler uniform starts at 0 after
// linking, which means texture unit 0.
const char* raw_fs = R"(#version 330 core
in vec4 c; in vec2 t; uniform sampler2D tex; out vec4 o;
void main() { o = texture(tex, t) * c; })";

// Writes by index, so `out` must already hold sprite_count * 4 elements. The seed restarts on each
// call: every frame has the same scatter, and only the shift by `frame` differs.
void sprite_vertices(std::vector<Sprite>& out, std::uint32_t frame)
{
    // Scattered 16-pixel sprites in target pixels; moved a little every frame.
    std::uint32_t seed = 7;
    for (std::uint32_t i = 0; i < sprite_count; ++i) {
        seed = seed * 214013u + 2531011u;
        // The shift runs through 0 to 7 and starts over. The first sprite has (4029102 >> 8) %
        // 1904 = 506, so it stands at x = 506 in frame 0, 513 in frame 7 and 506 again in frame 8.
        // The largest x is 1903 + 7 = 1910, so a sprite can reach 6 pixels past the right edge,
        // where it is clipped.
        const float x = static_cast<float>((seed >> 8) % (screen_w - 16) + frame % 8);
        seed = seed * 214013u + 2531011u;
        const float y = static_cast<float>((seed >> 8) % (screen_h - 16));
        // White at half alpha. Multiplied by the texture's 0x80 alpha, it makes a sprite about a
        // quarter opaque, so what lies beneath shows through and the blending does real work.
        const std::uint32_t c = 0x80FFFFFFu;
        // Corners go bottom left, top left, bottom right, top right, with y pointing down.
        // `sprite_indices` depends on this order.
        Sprite* s = &out[i * 4];
        s[0] = {x, y + 16, 0, c, 0, 1};
        s[1] = {x, y, 0, c, 0, 0};
        s[2] = {x + 16, y + 16, 0, c, 1, 1};
        s[3] = {x + 16, y, 0, c, 1, 0};
    }
}

std::vector<std::uint16_t> sprite_indices()
{
    std::vector<std::uint16_t> indices(sprite_count * 6);
    for (std::uint32_t j = 0; j < sprite_count; ++j) {
        // Sprite j owns vertices 4j to 4j + 3. The last one starts at 4 * 16383 = 65532 and ends
        // at 65535, so at this count the mask changes nothing; with more sprites it would wrap
        // back to the first ones.
        const auto b = static_cast<std::uint16_t>((4 * j) & 0xFFFF);
        // Two triangles sharing the diagonal from top left to bottom right's neighbours, corners 1
        // and 2, both wound the same way. Sprite 1 gets 4, 5, 6 and 6, 5, 7.
        const std::uint16_t quad[6] = {b,
                                       static_cast<std::uint16_t>(b + 1),
                                       static_cast<std::uint16_t>(b + 2),
                                       static_cast<std::uint16_t>(b + 2),
                                       static_cast<std::uint16_t>(b + 1),
                                       static_cast<std::uint16_t>(b + 3)};
        std::memcpy(&indices[j * 6], quad, sizeof quad);
    }
    return indices;
}

// ---- full-screen textured pass ----

// Draws the full-screen textured quad every iteration, with whatever pixel stage is set.
void run_full_screen_pass(benchmark::State& state, gfx::Device& device)
{
    device.set_render_state(gfx::RenderState::Lighting, 0);
    device.set_sampler_state(0, gfx::SamplerState::MinFilter, 2);
    device.set_sampler_state(0, gfx::SamplerState::MagFilter, 2);
    device.set_fvf(gfx::fvf::rhw_dt);
    // Direct3D 9 puts pixel centres on whole coordinates, so a quad from -0.5 to 1919.5 covers
    // pixels 0 to 1919 exactly. Pixel 0 then samples at 0.5 / 1920, the centre of texel 0, and a
    // screen-sized texture maps one texel to one pixel.
    const float w = screen_w - 0.5f;
    const float h = screen_h - 0.5f;
    const RhwTex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                            {w, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                            {-0.5f, h, 0, 1, 0xFFFFFFFFu, 0, 1},
                            {w, h, 0, 1, 0xFFFFFFFFu, 1, 1}};
    // Only the loop is timed; the state set above is left out of the result.
    for (auto _ : state) {
        (void)device.draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(RhwTex));
        glFinish();
    }
}

void BM_FullScreenPass_Device(benchmark::State& state)
{
    auto device = make_device(screen_w, screen_h);
    auto texture = noise_texture(*device, screen_w, screen_h);
    (void)device->set_texture(0, texture.get());
    // The texture has to be bound before this call, as the shared runner sets states and vertices
    // but no texture. With no pixel shader set, this measures the fixed-function pixel stage.
    run_full_screen_pass(state, *device);
}
// Wall time is what counts here: the thread may sleep in `glFinish` while the drawing completes,
// and CPU time would miss that wait.
BENCHMARK(BM_FullScreenPass_Device)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_FullScreenPass_RawGL(benchmark::State& state)
{
    auto device = make_device(16, 16);  // only for its context
    // Declared after the device, so it is destroyed first, while the context it uses still exists.
    RawTarget raw(screen_w, screen_h);
    raw.texture_from_noise(screen_w, screen_h);
    raw.program = compile_program(raw_vs, raw_fs);
    glUseProgram(raw.program);
    // 20 bytes, with the colour at 8 and the coordinates at 12, as the pointers below state. Clip
    // space has y up, so the vertices at y = 1 take v = 0 to put the texture's first row at the
    // top, as the device's quad does.
    struct V {
        float x, y;
        std::uint32_t c;
        float u, v;
    } quad[4] = {{-1, 1, 0xFFFFFFFFu, 0, 0}, {1, 1, 0xFFFFFFFFu, 1, 0}, {-1, -1, 0xFFFFFFFFu, 0, 1}, {1, -1, 0xFFFFFFFFu, 1, 1}};
    glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    // The colours are packed as 0xAARRGGBB, which a little-endian machine stores as B, G, R, A.
    // `GL_BGRA` puts the channels back in order, and GL accepts it only with normalisation on.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(12));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    // The context came from the device, which may have changed GL's defaults, so the states this
    // pass depends on are set outright.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, raw.texture);
    // A sampler object left on unit 0 would override the texture's own filter and wrap settings;
    // unbinding it makes those settings count.
    glBindSampler(0, 0);
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
}
BENCHMARK(BM_FullScreenPass_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// ---- 16384 blended sprites from a dynamic buffer ----

void BM_Sprites_Device(benchmark::State& state)
{
    auto device = make_device(screen_w, screen_h);
    auto texture = noise_texture(*device, 64, 64);
    std::shared_ptr<gfx::VertexBuffer> vb;
    std::shared_ptr<gfx::IndexBuffer> ib;
    (void)device->create_vertex_buffer(sprite_count * 4 * sizeof(Sprite), gfx::usage::dynamic | gfx::usage::write_only, gfx::fvf::pct,
                                       gfx::Pool::Managed, vb);
    const std::vector<std::uint16_t> indices = sprite_indices();
    (void)device->create_index_buffer(static_cast<std::uint32_t>(indices.size() * 2), 0, gfx::Format::Index16, gfx::Pool::Managed, ib);
    // Used for the index lock here and again for each frame's vertex lock.
    void* data = nullptr;
    (void)ib->lock(0, 0, &data);
    std::memcpy(data, indices.data(), indices.size() * 2);
    (void)ib->unlock();
    // The layers' 2D view: target pixels, y down.
    device->set_transform(gfx::TransformType::Projection, core::matrix_ortho_off_center_lh(0, screen_w, screen_h, 0, -5000, 5000));
    // The eye one unit behind the origin leaves x and y as they are and moves z = 0 to depth 1,
    // well inside the projection's -5000 to 5000.
    device->set_transform(gfx::TransformType::View, core::matrix_look_at_lh({0, 0, -1}, {0, 0, 0}, {0, 1, 0}));
    device->set_render_state(gfx::RenderState::Lighting, 0);
    // The projection has y pointing down, which mirrors the winding, so culling is switched off
    // rather than matched to it. The baseline does the same.
    device->set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    device->set_render_state(gfx::RenderState::SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha));
    device->set_render_state(gfx::RenderState::DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha));
    // Alpha must be texture times diffuse, as in `raw_fs`; otherwise the two sides would blend
    // with different opacities.
    device->set_texture_stage_state(0, gfx::TextureStageState::AlphaOp, static_cast<std::uint32_t>(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, gfx::TextureStageState::AlphaArg2, gfx::ta::diffuse);
    device->set_texture_stage_state(0, gfx::TextureStageState::ColorArg2, gfx::ta::diffuse);
    device->set_sampler_state(0, gfx::SamplerState::MinFilter, 2);
    device->set_sampler_state(0, gfx::SamplerState::MagFilter, 2);
    (void)device->set_texture(0, texture.get());
    device->set_fvf(gfx::fvf::pct);
    (void)device->set_stream_source(0, vb.get(), 0, sizeof(Sprite));
    (void)device->set_indices(ib.get());
    std::vector<Sprite> vertices(sprite_count * 4);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Building the vertices is part of the timed work, here and in the baseline, so both times
        // carry the same CPU cost on top of upload and drawing.
        sprite_vertices(vertices, frame++);
        (void)vb->lock(0, 0, &data, gfx::lock::discard);
        // The discard lock gives up the old contents, so the whole buffer has to be written each
        // time: 65536 vertices of 24 bytes, 1.5 MiB a frame.
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Sprite));
        (void)vb->unlock();
        (void)device->draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, sprite_count * 4, 0, sprite_count * 2);
        glFinish();
    }
}
BENCHMARK(BM_Sprites_Device)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_Sprites_RawGL(benchmark::State& state)
{
    auto device = make_device(16, 16);
    RawTarget raw(screen_w, screen_h);
    raw.texture_from_noise(64, 64);
    // Pixels to clip space in the vertex stage, like an orthographic projection would.
    raw.program = compile_program(R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec2 scale;
out vec4 c; out vec2 t;
void main() { gl_Position = vec4(pos.x * scale.x - 1.0, 1.0 - pos.y * scale.y, 0.5, 1.0); c = color; t = uv; })",
                                  raw_fs);
    // The program must be current before the next call, since `glUniform2f` writes to the program
    // in use.
    glUseProgram(raw.program);
    // With the shader's offsets, x = 0 maps to -1 and x = 1920 to 1, while y = 0 maps to 1 (the
    // top) and y = 1080 to -1.
    glUniform2f(glGetUniformLocation(raw.program, "scale"), 2.0f / screen_w, 2.0f / screen_h);
    const std::vector<std::uint16_t> indices = sprite_indices();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
    const auto bytes = static_cast<GLsizeiptr>(sprite_count * 4 * sizeof(Sprite));
    // Reserves the storage without filling it. The attribute pointers below refer to the buffer
    // object, so they stay valid when the loop specifies its storage anew.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Sprite), nullptr);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Sprite), reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Sprite), reinterpret_cast<void*>(16));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, raw.texture);
    glBindSampler(0, 0);
    std::vector<Sprite> vertices(sprite_count * 4);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        sprite_vertices(vertices, frame++);
        // Replacing the whole store lets the driver hand out fresh memory instead of waiting for
        // draws that still read the old one. It is the counterpart of the device's discard lock.
        glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
}
BENCHMARK(BM_Sprites_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// ---- CPU cost of one draw call ----

// A managed buffer holding the unit quad as a strip of Sprite vertices.
std::shared_ptr<gfx::VertexBuffer> unit_quad_buffer(gfx::Device& device)
{
    std::shared_ptr<gfx::VertexBuffer> vb;
    (void)device.create_vertex_buffer(4 * sizeof(Sprite), 0, gfx::fvf::pct, gfx::Pool::Managed, vb);
    void* data = nullptr;
    (void)vb->lock(0, 0, &data);
    // One unit is one pixel under the draw-call benchmarks' 64 x 64 projection, so each draw
    // covers about a pixel and the CPU cost isn't buried under filling.
    const Sprite quad[4] = {
        {0, 1, 0, 0xFFFFFFFFu, 0, 1}, {0, 0, 0, 0xFFFFFFFFu, 0, 0}, {1, 1, 0, 0xFFFFFFFFu, 1, 1}, {1, 0, 0, 0xFFFFFFFFu, 1, 0}};
    std::memcpy(data, quad, sizeof quad);
    (void)vb->unlock();
    return vb;
}

void BM_DrawCall_Device(benchmark::State& state)
{
    auto device = make_device(64, 64);
    auto texture = noise_texture(*device, 4, 4);
    const auto vb = unit_quad_buffer(*device);
    device->set_transform(gfx::TransformType::Projection, core::matrix_ortho_off_center_lh(0, 64, 64, 0, -1, 1));
    device->set_render_state(gfx::RenderState::Lighting, 0);
    device->set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    (void)device->set_texture(0, texture.get());
    device->set_fvf(gfx::fvf::pct);
    (void)device->set_stream_source(0, vb.get(), 0, sizeof(Sprite));
    // What each sprite set does per draw: its world transform, texture and blend state.
    std::uint32_t n = 0;
    for (auto _ : state) {
        // The matrix differs from one draw to the next, so the transform cannot be skipped as
        // unchanged. The offset runs from 0 to 59, which keeps the quad inside the 64-pixel
        // target.
        device->set_transform(gfx::TransformType::World, core::matrix_translation(static_cast<float>(n % 60), 0, 0));
        (void)device->set_texture(0, texture.get());
        device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
        (void)device->draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
        // Flushes after draws 256, 512 and so on. `glFlush` submits the queue without waiting for
        // it to finish, unlike `glFinish`.
        if (++n % 256 == 0) glFlush();
    }
    // Outside the timed loop: waits for the remaining draws so that they do not run on into the
    // next benchmark.
    glFinish();
}
// No real time or unit is asked for, so the library reports its default nanoseconds and sizes the
// run by CPU time, the quantity of interest here.
BENCHMARK(BM_DrawCall_Device);

void BM_DrawCall_RawGL(benchmark::State& state)
{
    auto device = make_device(16, 16);
    RawTarget raw(64, 64);
    raw.texture_from_noise(4, 4);
    raw.program = compile_program(R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform mat4 m;
out vec4 c; out vec2 t;
void main() { gl_Position = m * vec4(pos, 1.0); c = color; t = uv; })",
                                  raw_fs);
    glUseProgram(raw.program);
    // Looked up once, so that the search by name stays out of the timed loop.
    const GLint m = glGetUniformLocation(raw.program, "m");
    const Sprite quad[4] = {
        {0, 1, 0, 0xFFFFFFFFu, 0, 1}, {0, 0, 0, 0xFFFFFFFFu, 0, 0}, {1, 1, 0, 0xFFFFFFFFu, 1, 1}, {1, 0, 0, 0xFFFFFFFFu, 1, 0}};
    glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Sprite), nullptr);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Sprite), reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Sprite), reinterpret_cast<void*>(16));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glBindTexture(GL_TEXTURE_2D, raw.texture);
    const core::Matrix proj = core::matrix_ortho_off_center_lh(0, 64, 64, 0, -1, 1);
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Row-vector order: the translation applies first, then the projection.
        const core::Matrix world = core::matrix_translation(static_cast<float>(n % 60), 0, 0) * proj;
        // The matrix is stored by rows, and GL reads each four floats as a column. That
        // transposition is what lets the shader's `m * vec4` give the same result as a row vector
        // times the matrix, so the transpose flag must stay `GL_FALSE`.
        glUniformMatrix4fv(m, 1, GL_FALSE, &world.m[0][0]);
        // Texture and blend state are set again for every draw, though unchanged, to mirror what
        // the device's loop does.
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glEnable(GL_BLEND);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (++n % 256 == 0) glFlush();
    }
    glFinish();
}
BENCHMARK(BM_DrawCall_RawGL);

// ---- the same through translated shaders ----

// vs_2_0: oPos = v0 x (c0..c3 as columns), colour and coordinates passed on.
constexpr std::uint32_t transform_vs[] = {
    0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000,  // dcl_position v0
    0x0200001f, 0x8000000a, 0x900f0001,              // dcl_color v1
    0x0200001f, 0x80000005, 0x900f0002,              // dcl_texcoord v2
    0x03000014, 0xc00f0000, 0x90e40000, 0xa0e40000,  // m4x4 oPos, v0, c0
    0x02000001, 0xd00f0000, 0x90e40001,              // mov oD0, v1
    0x02000001, 0xe00f0000, 0x90e40002,              // mov oT0, v2
    0x0000ffff,
};
// ps_2_0: the texture times the colour, as raw_fs.
constexpr std::uint32_t modulate_ps[] = {
    0xffff0200, 0x0200001f, 0x80000000, 0xb00f0000,  // dcl t0
    0x0200001f, 0x80000000, 0x900f0000,              // dcl v0
    0x0200001f, 0x90000000, 0xa00f0800,              // dcl_2d s0
    0x03000042, 0x800f0000, 0xb0e40000, 0xa0e40800,  // texld r0, t0, s0
    0x03000005, 0x800f0000, 0x80e40000, 0x90e40000,  // mul r0, r0, v0
    0x02000001, 0x800f0800, 0x80e40000,              // mov oC0, r0
    0x0000ffff,
};

// Only the pixel stage is translated; the vertices are still pre-transformed ones. The shared
// runner keeps the rest equal to the fixed-function pass.
void BM_FullScreenPass_TranslatedShader(benchmark::State& state)
{
    auto device = make_device(screen_w, screen_h);
    auto texture = noise_texture(*device, screen_w, screen_h);
    std::shared_ptr<gfx::PixelShader> ps;
    // Going on without the shader would time the fixed-function stage under this benchmark's name.
    if (platform::failed(device->create_pixel_shader(modulate_ps, ps))) std::abort();
    device->set_pixel_shader(ps.get());
    (void)device->set_texture(0, texture.get());
    run_full_screen_pass(state, *device);
}
BENCHMARK(BM_FullScreenPass_TranslatedShader)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_DrawCall_TranslatedShaders(benchmark::State& state)
{
    auto device = make_device(64, 64);
    auto texture = noise_texture(*device, 4, 4);
    const auto vb = unit_quad_buffer(*device);
    std::shared_ptr<gfx::VertexShader> vs;
    std::shared_ptr<gfx::PixelShader> ps;
    if (platform::failed(device->create_vertex_shader(transform_vs, vs)) ||
        platform::failed(device->create_pixel_shader(modulate_ps, ps))) {
        std::abort();
    }
    device->set_vertex_shader(vs.get());
    device->set_pixel_shader(ps.get());
    device->set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    (void)device->set_texture(0, texture.get());
    // Still needed with a vertex shader: it describes the layout of the buffer, from which the
    // shader's declared position, colour and coordinates are fed.
    device->set_fvf(gfx::fvf::pct);
    (void)device->set_stream_source(0, vb.get(), 0, sizeof(Sprite));
    const core::Matrix proj = core::matrix_ortho_off_center_lh(0, 64, 64, 0, -1, 1);
    // What a shader-drawn sprite set does per draw: its matrix as four constants (columns, as
    // a compiler lays out a row-vector transform), texture and blend state.
    std::uint32_t n = 0;
    for (auto _ : state) {
        const core::Matrix m = core::matrix_translation(static_cast<float>(n % 60), 0, 0) * proj;
        float columns[16];
        for (int i = 0; i < 4; ++i) {
            // Each constant register takes one column, because `m4x4` forms each output component
            // as a dot product of v0 with one register. For n = 10 the x offset is 10 * 2 / 64 - 1
            // = -0.6875; it sits in m.m[3][0] and lands in columns[3], the w of c0.
            for (int j = 0; j < 4; ++j) columns[i * 4 + j] = m.m[j][i];
        }
        // The count is in registers of four floats, so 4 covers all 16 values.
        device->set_vertex_shader_constant_f(0, columns, 4);
        (void)device->set_texture(0, texture.get());
        device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
        (void)device->draw_primitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
        if (++n % 256 == 0) glFlush();
    }
    glFinish();
}
BENCHMARK(BM_DrawCall_TranslatedShaders);

// A vs_2_0 function of 200 arithmetic instructions over eight temporaries and the constants.
std::vector<std::uint32_t> long_vertex_shader()
{
    // Version, the declaration of v0, and `mov r0, v0`. That mov, the loop's 198 instructions and
    // the closing mov add up to 200; the declaration isn't counted.
    std::vector<std::uint32_t> tokens = {0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x02000001, 0x800f0000, 0x90e40000};
    for (std::uint32_t i = 1; i < 199; ++i) {
        const std::uint32_t dst = 0x800f0000u | (i % 8);
        // Reads the register the previous step wrote: i = 1 reads r0 and writes r1, i = 8 reads r7
        // and writes r0. Each instruction so depends on the one before, and no temporary is read
        // before it is written.
        const std::uint32_t a = 0x80e40000u | ((i + 7) % 8);
        const std::uint32_t c = 0xa0e40000u | (i % 32);
        // Each kind comes up 66 times. The top byte of an instruction token is the number of
        // operand tokens after it, 4 for mad and 3 for the others, and must match what is
        // inserted.
        switch (i % 3) {
        case 0: tokens.insert(tokens.end(), {0x04000004u, dst, a, c, a}); break;  // mad
        case 1: tokens.insert(tokens.end(), {0x03000009u, dst, a, c}); break;     // dp4
        default: tokens.insert(tokens.end(), {0x03000005u, dst, a, c}); break;    // mul
        }
    }
    // The final token marks the end of the shader.
    tokens.insert(tokens.end(), {0x02000001u, 0xc00f0000u, 0x80e40000u, 0x0000ffffu});  // mov oPos, r0
    return tokens;
}

void BM_Translate200Instructions(benchmark::State& state)
{
    const std::vector<std::uint32_t> tokens = long_vertex_shader();
    for (auto _ : state) {
        // Fresh objects in each iteration, so no result carries over; constructing and destroying
        // them is part of the measured time.
        gfx::shader::Bytecode code;
        std::string diagnostic;
        gfx::detail::ShaderTranslation translation;
        // Both reading the tokens and writing the GLSL are timed. No device is involved, so the
        // driver's own compilation is not included.
        if (!gfx::shader::read_bytecode(tokens, code, diagnostic) || !gfx::detail::translate_to_glsl(code, translation, diagnostic)) {
            std::abort();
        }
        // Makes the result count as used, so the compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(translation.glsl.data());
    }
}
BENCHMARK(BM_Translate200Instructions)->Unit(benchmark::kMicrosecond);

}  // namespace
