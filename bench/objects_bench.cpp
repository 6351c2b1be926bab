// Sprite families: a rain of 16384 drops over a 1920 x 1080 picture. The engine's update alone
// (clock, every drop's step, vertices rewritten) and its whole frame (update and the slide's
// draw: picture and drops through the layer) beside raw GL drawing the same picture and the
// same drop vertices (uploaded every frame, as the engine's dynamic buffer is) in the same
// context. Frame benchmarks end each iteration with glFinish so the time includes the drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/scene_record.h"
#include "gfx/device.h"
#include "objects/ds_rain_constructor.h"
#include "objects/ds_sprite_array_obj.h"
#include "bench_pictures.h"
#include "raw_gl.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

namespace {

// One size serves the back buffer, the background bitmap and the raw GL quad, so both sides fill
// the same number of pixels.
constexpr std::uint32_t screen_w = 1920, screen_h = 1080;
constexpr std::uint32_t drop_count = DS_BaseSpriteProp::kMaxSprites;

// Assembles a one-slide show in memory and returns it serialised, so the scene under test goes
// through the same document loading as any other.
std::vector<std::byte> rain_document()
{
    const resources::CurrentScope none(nullptr, nullptr);
    DS_SlideShow_Light show;
    DS_DocResManager resources;
    const params::FileKey picture{u"picture.bmp", 1}, drop{u"drop.bmp", 1};
    // The bitmaps are registered under the keys that the layer and the rain name below; the slide
    // refers to its pictures by key alone, so the two uses must agree.
    for (const auto& [key, bytes] :
         {std::pair{picture, bench::bmp(screen_w, screen_h, 0x203040)}, std::pair{drop, bench::bmp(8, 32, 0xC0D0FF)}}) {
        document::FileRecord record;
        record.file_name = key.name;
        record.data = bytes;
        resources.add_image_entry(key, {record});
    }
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->layer->background_picture.store_without_notify(picture);
    slide->layer->camera.enabled.store_without_notify(0);
    auto rain = std::make_shared<DS_RainConstructor>();
    rain->main_image.store_without_notify(drop);
    rain->count.set_value(drop_count);
    rain->size.set_value(32);
    rain->fade_speed = 0.5f;
    slide->descriptions.push_back(rain);
    show.slides().push_back(slide);
    return scene::save_scene_document(show, resources);
}

// The device is declared before the record, so it is destroyed after it.
struct RainScene {
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;

    RainScene()
    {
        gfx::PresentParameters p;
        p.back_buffer_width = screen_w;
        p.back_buffer_height = screen_h;
        // Without a device there is nothing to measure, so the process ends here.
        if (platform::failed(gfx::Device::create_headless(p, device))) std::abort();
        record.load(*device, rain_document(), 2);
        record.select(*device);
        // Past the fade-in, so every frame draws picture and drops only.
        for (float t = 0; t < 1.5f; t += 0.1f) record.show()->advance(t);
    }
    ~RainScene()
    {
        // The record is emptied while the device is still alive, since members are destroyed only
        // after this body; the current device and manager are then cleared so that neither
        // outlives the scene as a global.
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
    // The cast is unchecked: it relies on the rain being the slide's only description, and so its
    // first object.
    const DS_SpriteArrayObj& rain() const
    {
        return static_cast<const DS_SpriteArrayObj&>(*record.show()->current_slide()->objects.front());
    }
};

void BM_RainUpdate(benchmark::State& state)
{
    RainScene s;
    // Continues from where the constructor's fade-in loop stopped, so the show's clock never steps
    // back. Each iteration adds a fixed 1/30 s, however long it really took.
    float t = 1.5f;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        // Makes the compiler treat the memory written by the update as observed, so the work
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RainUpdate)->Unit(benchmark::kMillisecond);

// A whole frame: update (drops stepped, vertices rewritten and uploaded) and draw.
void BM_RainFrame(benchmark::State& state)
{
    RainScene s;
    float t = 1.5f;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        (void)s.device->begin_scene();
        s.record.show()->draw();
        (void)s.device->end_scene();
        glFinish();
    }
}
// Wall time is used because waiting in glFinish may cost this thread little CPU time.
BENCHMARK(BM_RainFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The draw alone (the update, with its upload, outside the timing).
void BM_RainDraw(benchmark::State& state)
{
    RainScene s;
    float t = 1.5f;
    for (auto _ : state) {
        state.PauseTiming();
        s.record.show()->advance(t += 1.0f / 30);
        // Drains the GL work queued by the update while the clock is stopped; otherwise it would
        // be charged to the draw.
        glFinish();
        state.ResumeTiming();
        (void)s.device->begin_scene();
        s.record.show()->draw();
        (void)s.device->end_scene();
        glFinish();
    }
}
BENCHMARK(BM_RainDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The same pixels: the picture, then one frame's drop vertices uploaded and drawn.
void BM_RainFrame_RawGL(benchmark::State& state)
{
    // The scene comes first: it creates the GL context that the raw calls need and steps the rain
    // whose vertices are copied.
    RainScene s;
    const gfx::VertexBuffer& drops = *s.rain().vertex_buffer();
    const std::vector<std::byte> vertices(drops.data(), drops.data() + drops.size());
    bench::RawTarget raw(screen_w, screen_h);
    // The picture as a textured quad, then the drops, both in target pixels.
    raw.program = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec2 scale;
out vec4 c; out vec2 t;
void main() { gl_Position = vec4(pos.x * scale.x - 1.0, 1.0 - pos.y * scale.y, 0.5, 1.0); c = color; t = uv; })",
                                         R"(#version 330 core
in vec4 c; in vec2 t; uniform sampler2D tex; out vec4 o;
void main() { o = texture(tex, t) * c; })");
    glUseProgram(raw.program);
    // Maps target pixels, y down, to clip space: x = 960 gives 960 * 2 / 1920 - 1 = 0, and y =
    // 1080 gives 1 - 2 = -1, the bottom edge. The uniform goes to the program in use, so
    // glUseProgram must precede it.
    glUniform2f(glGetUniformLocation(raw.program, "scale"), 2.0f / screen_w, 2.0f / screen_h);
    auto texture = [](GLuint name, std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, argb);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
        // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps; the
        // linear filter and the level limit keep the texture complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    };
    GLuint drop_texture = 0, quad_vbo = 0;
    glGenTextures(1, &drop_texture);
    glGenBuffers(1, &quad_vbo);
    texture(raw.texture, screen_w, screen_h, 0xFF203040u);
    texture(drop_texture, 8, 32, 0xFFC0D0FFu);
    std::vector<std::uint16_t> indices(drop_count * 6);
    for (std::uint32_t j = 0; j < drop_count; ++j) {
        // Four vertices per drop: drop 1 gets 4, 5, 6 and 6, 5, 7. With 16384 drops the last
        // vertex is 4 * 16383 + 3 = 65535, the largest value a 16-bit index holds, so more drops
        // would wrap.
        const std::uint16_t b = static_cast<std::uint16_t>(4 * j);
        const std::uint16_t quad[6] = {b,
                                       static_cast<std::uint16_t>(b + 1),
                                       static_cast<std::uint16_t>(b + 2),
                                       static_cast<std::uint16_t>(b + 2),
                                       static_cast<std::uint16_t>(b + 1),
                                       static_cast<std::uint16_t>(b + 3)};
        std::memcpy(&indices[j * 6], quad, sizeof quad);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    const float w = screen_w, h = screen_h;
    // Strip order is bottom left, top left, bottom right, top right. White vertices leave the
    // texture's colour unchanged in the shader's product.
    const DX_V::PCT picture[4] = {
        {0, h, 0, 0xFFFFFFFFu, 0, 1}, {0, 0, 0, 0xFFFFFFFFu, 0, 0}, {w, h, 0, 0xFFFFFFFFu, 1, 1}, {w, 0, 0, 0xFFFFFFFFu, 1, 0}};
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof picture, picture, GL_STATIC_DRAW);
    // Attribute pointers capture the buffer bound at the time of the call, so this must run again
    // after each switch between quad and drops. Colour follows 12 bytes of position, texture
    // coordinates follow 4 bytes of colour.
    auto attributes = [] {
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DX_V::PCT), nullptr);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DX_V::PCT), reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DX_V::PCT), reinterpret_cast<void*>(16));
    };
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // A sampler object left on unit 0 would override the filters set on the textures.
    glBindSampler(0, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        // The picture is opaque and covers the target, so it needs neither blending nor a clear;
        // the drops are blended over it.
        glDisable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        attributes();
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glEnable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
        // Respecifying the whole store lets the driver hand out fresh memory instead of waiting
        // for a draw that still reads the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_STREAM_DRAW);
        attributes();
        glBindTexture(GL_TEXTURE_2D, drop_texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    glDeleteTextures(1, &drop_texture);
    glDeleteBuffers(1, &quad_vbo);
}
BENCHMARK(BM_RainFrame_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
