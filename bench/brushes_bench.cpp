// Brushes, the flame layer and the embedded scene's storm slide, each beside raw GL drawing the
// same passes in the same context, at 1920 x 1080 and 1280 x 720:
// - one full-screen light brush over a picture (picture, then the brush's blended pass);
// - the flame layer with its heat haze (the picture into a texture, the haze pass to the target);
// - the storm slide: the picture into a texture, the sea refracting it into a second texture,
//   the lighthouse's glow, the moon, fog, a lightning bolt and the rain's sprites (uploaded
//   every frame), then the haze pass to the target. Also its update alone.
// Frame benchmarks end each iteration with glFinish so the time includes the drawing. The raw
// baselines call GL directly (libepoxy), which is the point of a baseline.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/scene_record.h"
#include "bench_pictures.h"
#include "brushes/ds_light_fx.h"
#include "gfx/device.h"
#include "raw_gl.h"
#include "scene/ds_slide_show_light.h"
#include "layers/ds_flame_light.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

namespace {

// The raw baselines make their noise picture this size too, and the storm's sprite sizes are
// scaled from picture_h.
constexpr std::uint32_t picture_w = 1920, picture_h = 1080;

// Each Args pair gives width as range(0) and height as range(1).
std::uint32_t width_of(const benchmark::State& state) { return static_cast<std::uint32_t>(state.range(0)); }
std::uint32_t height_of(const benchmark::State& state) { return static_cast<std::uint32_t>(state.range(1)); }

// One slide: `layer` over a full-HD picture, with `brush` (if any) under a mask covering the
// whole picture.
std::vector<std::byte> one_slide(std::shared_ptr<DS_2D_Light> layer, std::shared_ptr<DS_FX_Constructor> brush)
{
    const resources::CurrentScope none(nullptr, nullptr);
    DS_SlideShow_Light show;
    DS_DocResManager resources;
    const params::FileKey picture{u"picture.bmp", 1};
    document::FileRecord record;
    record.file_name = picture.name;
    record.data = bench::bmp(picture_w, picture_h, 0x304860);
    resources.add_image_entry(picture, {record});
    auto slide = std::make_shared<DS_SlideContainer>();
    layer->background_picture.store_without_notify(picture);
    // The raw baselines copy the picture with fixed coordinates, so a moving camera would make the
    // two sides draw different things.
    layer->camera.enabled.store_without_notify(0);
    slide->layer = std::move(layer);
    if (brush) {
        PaintedImage mask;
        // A quarter of the picture each way (1920 / 4 = 480, 1080 / 4 = 270), the same size as the
        // raw light baseline's mask texture.
        mask.image.data = bench::tga_gradient_mask(480, 270);
        // The mask is filed under the brush's own key, so this has to come before the brush is
        // moved into the slide and the pointer left empty.
        resources.add_painted_image(brush->mask_key, std::move(mask));
        slide->descriptions.push_back(std::move(brush));
    }
    show.slides().push_back(slide);
    return scene::save_scene_document(show, resources);
}

// A headless device of the benchmark's size playing a document, past its fade-in.
struct Player {
    // Declared before the record, so it is destroyed after it.
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;
    // Where the warm-up in the constructor ends and frame() carries on: the first measured frame
    // is at about 1.533.
    float time = 1.5f;

    Player(std::uint32_t w, std::uint32_t h, std::span<const std::byte> document, std::u16string_view only_slide = {})
    {
        gfx::PresentParameters p;
        p.back_buffer_width = w;
        p.back_buffer_height = h;
        if (platform::failed(gfx::Device::create_headless(p, device))) std::abort();
        record.load(*device, document, 2);
        record.select(*device);
        if (!only_slide.empty()) {
            auto& slides = record.show()->slides();
            // Cuts the show down to the named slide. A name that matches nothing aborts, so an
            // empty show is never timed.
            std::erase_if(slides, [&](const auto& slide) { return slide->name.value() != only_slide; });
            if (slides.empty()) std::abort();
        }
        // Walks the clock up in steps of 0.1 from 0 instead of jumping to 1.5 in one go.
        for (float t = 0; t < time; t += 0.1f) record.show()->advance(t);
    }
    ~Player()
    {
        // The old record is dropped while the device still exists, and only then are the current
        // pointers cleared, so they don't outlast what they point to.
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
    void frame()
    {
        // A fixed step of 1/30 whatever the real frame took, so the scene goes through the same
        // times on a slow machine as on a fast one.
        record.show()->advance(time += 1.0f / 30);
        (void)device->begin_scene();
        record.show()->draw();
        (void)device->end_scene();
        glFinish();
    }
};

// ---- raw GL: full-screen passes and sprite quads -------------------------------------------

constexpr const char* kPassVertex = R"(#version 330 core
layout(location = 0) in vec2 pos;
out vec2 uv;
void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); })";

// A colour texture with its framebuffer.
struct RawTexture {
    // Needs a current GL context both when made and when destroyed, so declare it after the
    // Player.
    GLuint texture = 0, fbo = 0;
    RawTexture(std::uint32_t w, std::uint32_t h)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Allocates storage without uploading pixels. A texture no pass draws into has undefined
        // contents; the baselines use such textures for the cost of reading them, not for a
        // picture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter reads mipmaps, and a texture with just level 0 would then
        // be incomplete. Plain linear filtering and a highest level of 0 keep it usable.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // The texture and framebuffer stay bound on return; RawPasses::pass binds its own before
        // drawing.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~RawTexture()
    {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
    }
    // A copy would hold the same GL names, and both destructors would delete them.
    RawTexture(const RawTexture&) = delete;
    RawTexture& operator=(const RawTexture&) = delete;
};

// Full-screen passes of fragment programs reading up to four textures ("t0" ... "t3").
struct RawPasses {
    bench::RawTarget target;
    GLuint quad = 0;
    // Programs made by program(), deleted with this object. One compiled directly, like the
    // storm's sprite program, must be deleted by its maker.
    std::vector<GLuint> programs;

    RawPasses(std::uint32_t w, std::uint32_t h) : target(w, h)
    {
        target.texture_from_noise(picture_w, picture_h);
        // Clip-space corners in triangle-strip order: bottom left, bottom right, top left, top
        // right. The vertex shader maps -1..1 to 0..1, so (-1, -1) reads the texture at (0, 0).
        const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenBuffers(1, &quad);
        glBindBuffer(GL_ARRAY_BUFFER, quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        // A bound sampler object overrides a texture's own filtering, and the engine uses the same
        // context, so the four units pass() may use are cleared.
        glBindSampler(0, 0);
        for (GLuint i = 1; i < 4; ++i) glBindSampler(i, 0);
    }
    ~RawPasses()
    {
        for (GLuint p : programs) glDeleteProgram(p);
        glDeleteBuffers(1, &quad);
    }
    // Links the fragment source with the shared full-screen vertex shader and ties "t0" to unit 0,
    // "t1" to unit 1 and so on. glUniform1i writes to the program in use, hence glUseProgram
    // first. A name the shader lacks gives location -1, which GL ignores, so kCopy with its single
    // texture works too.
    GLuint program(const char* fragment)
    {
        const GLuint p = bench::compile_program(kPassVertex, fragment);
        glUseProgram(p);
        for (GLint i = 0; i < 4; ++i) {
            const char name[3] = {'t', static_cast<char>('0' + i), 0};
            glUniform1i(glGetUniformLocation(p, name), i);
        }
        programs.push_back(p);
        return p;
    }
    // Draws one full-screen quad into into_fbo. The order of the list decides the sampler: the
    // first texture is read as "t0", the second as "t1". Blending is left as the caller set it.
    // The target must not also be in the list, since reading a texture while drawing into it is
    // undefined in GL.
    void pass(GLuint program, GLuint into_fbo, std::initializer_list<GLuint> textures) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, into_fbo);
        glUseProgram(program);
        GLenum unit = GL_TEXTURE0;
        for (GLuint t : textures) {
            glActiveTexture(unit++);
            glBindTexture(GL_TEXTURE_2D, t);
        }
        // Back to unit 0, which the storm's loop counts on when it binds the sprite texture
        // without choosing a unit.
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, quad);
        // The pointer is tied to whichever array buffer is bound at this call, so the quad has to
        // be bound first.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        // Attributes 1 and 2 stay enabled after draw_sprites; the quad has positions only, so they
        // are switched off here.
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

constexpr const char* kCopy = R"(#version 330 core
in vec2 uv; uniform sampler2D t0; out vec4 o;
void main() { o = texture(t0, uv); })";

// What the light brush computes: the mask squared times the blink, a warm light added.
constexpr const char* kLight = R"(#version 330 core
in vec2 uv; uniform sampler2D t0; out vec4 o;
void main() { float m = texture(t0, uv).a; o = vec4(1.0, 0.91, 0.74, clamp(m * m * 0.8, 0.0, 1.0)); })";

// A haze or a refraction: two bump-map reads push the read of the scene; a mask limits it.
constexpr const char* kBend = R"(#version 330 core
in vec2 uv; uniform sampler2D t0; uniform sampler2D t1; uniform sampler2D t2; out vec4 o;
void main() {
    vec2 a = texture(t1, uv * 0.2 + 0.1).xy * 2.0 - 1.0;
    vec2 b = texture(t1, uv * 0.46 - 0.17).xy * 2.0 - 1.0;
    float m = texture(t2, uv).a;
    o = vec4(texture(t0, uv + (a + 0.5 * b) * 0.01 * m).rgb, 1.0);
})";

void BM_LightBrushFrame(benchmark::State& state)
{
    Player p(width_of(state), height_of(state), one_slide(std::make_shared<DS_2D_Light>(), std::make_shared<DS_LightFX>()));
    for (auto _ : state) p.frame();
}
// Timed by the wall clock, because waiting in glFinish for the drawing need not show up as CPU
// time.
BENCHMARK(BM_LightBrushFrame)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_LightBrushFrame_RawGL(benchmark::State& state)
{
    // Here only for its GL context; frame() is never called. It comes before the raw objects so
    // that they are destroyed first, while the context still exists.
    Player p(width_of(state), height_of(state), one_slide(std::make_shared<DS_2D_Light>(), nullptr));
    RawPasses raw(width_of(state), height_of(state));
    RawTexture mask(480, 270);
    const GLuint copy = raw.program(kCopy), light = raw.program(kLight);
    // Additive: source times its alpha, plus what is there. Set once, as the loop only turns
    // blending on and off.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (auto _ : state) {
        glDisable(GL_BLEND);
        raw.pass(copy, raw.target.fbo, {raw.target.texture});
        glEnable(GL_BLEND);
        raw.pass(light, raw.target.fbo, {mask.texture});
        glFinish();
    }
}
BENCHMARK(BM_LightBrushFrame_RawGL)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

std::shared_ptr<DS_FlameLight> hazy_layer()
{
    auto layer = std::make_shared<DS_FlameLight>();
    // The baseline beside it draws just the picture and the haze, so the flames are turned off.
    layer->fire_enabled.store_without_notify(0);
    return layer;
}

void BM_FlameLayerFrame(benchmark::State& state)
{
    Player p(width_of(state), height_of(state), one_slide(hazy_layer(), nullptr));
    for (auto _ : state) p.frame();
}
BENCHMARK(BM_FlameLayerFrame)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_FlameLayerFrame_RawGL(benchmark::State& state)
{
    const std::uint32_t w = width_of(state), h = height_of(state);
    Player p(w, h, one_slide(std::make_shared<DS_2D_Light>(), nullptr));
    RawPasses raw(w, h);
    RawTexture scene(w, h), bump(256, 256), everywhere(4, 4);
    const GLuint copy = raw.program(kCopy), bend = raw.program(kBend);
    glDisable(GL_BLEND);
    for (auto _ : state) {
        // The haze reads the picture at shifted places, so the picture must first be in a texture
        // other than the target.
        raw.pass(copy, scene.fbo, {raw.target.texture});
        raw.pass(bend, raw.target.fbo, {scene.texture, bump.texture, everywhere.texture});
        glFinish();
    }
}
BENCHMARK(BM_FlameLayerFrame_RawGL)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// ---- the storm slide -----------------------------------------------------------------------

void BM_StormUpdate(benchmark::State& state)
{
    Player p(width_of(state), height_of(state), scene::embedded_document(), u"Lighthouse in a storm");
    for (auto _ : state) {
        // Advances without drawing, so no GPU wait is included; ClobberMemory keeps the writes
        // from being optimised away.
        p.record.show()->advance(p.time += 1.0f / 30);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StormUpdate)->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_StormFrame(benchmark::State& state)
{
    Player p(width_of(state), height_of(state), scene::embedded_document(), u"Lighthouse in a storm");
    for (auto _ : state) p.frame();
}
BENCHMARK(BM_StormFrame)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A sprite: four corners of position (target pixels), colour and texture coordinates.
struct RawSprite {
    // 20 bytes with no padding: position at 0, colour at 8, texture coordinates at 12.
    // draw_sprites has these offsets written in, so change both together.
    float x, y;
    std::uint32_t colour;
    float u, v;
};

// Centre and half sizes in target pixels: cx 100 with half_w 10 spans x 90 to 110. The corner
// order must fit the index pattern 0 1 2, 2 1 3, which splits the quad into two triangles.
void add_quad(std::vector<RawSprite>& out, float cx, float cy, float half_w, float half_h, std::uint32_t colour)
{
    out.push_back({cx - half_w, cy + half_h, colour, 0, 1});
    out.push_back({cx - half_w, cy - half_h, colour, 0, 0});
    out.push_back({cx + half_w, cy + half_h, colour, 1, 1});
    out.push_back({cx + half_w, cy - half_h, colour, 1, 0});
}

void BM_StormPasses_RawGL(benchmark::State& state)
{
    const std::uint32_t w = width_of(state), h = height_of(state);
    Player p(w, h, one_slide(std::make_shared<DS_2D_Light>(), nullptr));
    RawPasses raw(w, h);
    RawTexture scene(w, h), refracted(w, h), bump(256, 256), sea_mask(480, 270), lamp_mask(480, 270), sprite(256, 256);
    const GLuint copy = raw.program(kCopy), bend = raw.program(kBend), light = raw.program(kLight);
    const GLuint sprites = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec2 pos; layout(location = 1) in vec4 colour; layout(location = 2) in vec2 st;
uniform vec2 scale; out vec4 c; out vec2 t;
void main() { gl_Position = vec4(pos * scale - 1.0, 0.5, 1.0); c = colour; t = st; })",
                                                  R"(#version 330 core
in vec4 c; in vec2 t; uniform sampler2D tex; out vec4 o;
void main() { o = texture(tex, t) * c; })");
    glUseProgram(sprites);
    // Turns pixels into clip space: at width 1920, x = 960 gives 960 * 2 / 1920 - 1 = 0, the
    // middle.
    glUniform2f(glGetUniformLocation(sprites, "scale"), 2.0f / static_cast<float>(w), 2.0f / static_cast<float>(h));
    // The slide's sprites at their sizes on this target: the moon, ten fog puffs, the bolt and
    // 350 rain streaks; the rain is uploaded again every frame as the engine's dynamic set is.
    const float k = static_cast<float>(h) / static_cast<float>(picture_h);
    std::vector<RawSprite> still, rain;
    // The order of this list matters: the loop draws the first four vertices, the moon, with one
    // blend and the rest with another. At 720 lines k is 0.667, so the moon's half size of 85
    // becomes about 57.
    add_quad(still, 0.76f * static_cast<float>(w), 0.18f * static_cast<float>(h), 85 * k, 85 * k, 0xE6FFFFFFu);
    for (int i = 0; i < 10; ++i)
        add_quad(still, static_cast<float>(w) * (0.1f + 0.08f * static_cast<float>(i)), 0.7f * static_cast<float>(h), 400 * k, 400 * k,
                 0x4C664A3Au);
    add_quad(still, 0.6f * static_cast<float>(w), 0.15f * static_cast<float>(h), 140 * k, 280 * k, 0xFFFFB8B0u);
    // Multiplying and taking the remainder scatters the streaks the same way on every run: at 1920
    // x 1080, streak 1 is at (239, 1049).
    for (int i = 0; i < 350; ++i)
        add_quad(rain, static_cast<float>((i * 7919) % static_cast<int>(w)), static_cast<float>((i * 104729) % static_cast<int>(h)), 12 * k,
                 49 * k, 0x66EEDDCCu);
    std::vector<std::uint16_t> indices;
    // Room for 400 sprites, above the 350 of the rain. The highest index is 1599, which fits 16
    // bits. Quad 1 gets 4 5 6 6 5 7.
    for (std::uint16_t q = 0; q < 400; ++q) {
        for (const std::uint16_t c : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<std::uint16_t>(q * 4 + c));
    }
    GLuint still_vbo = 0, rain_vbo = 0;
    glGenBuffers(1, &still_vbo);
    glGenBuffers(1, &rain_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, still_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(still.size() * sizeof(RawSprite)), still.data(), GL_STATIC_DRAW);
    // Stays bound for the whole loop, since pass() draws without indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.target.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    // `count` vertices from vertex `first` (both whole sprites).
    const auto draw_sprites = [&](GLuint vbo, std::size_t first, std::size_t count) {
        // Bind before the pointers, which take the buffer from this binding.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RawSprite), nullptr);
        // GL_BGRA matches a 0xAARRGGBB value in little-endian memory, and the bytes are normalised
        // to 0..1.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawSprite), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RawSprite), reinterpret_cast<void*>(12));
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        // Four vertices make six indices. For the still sprites after the moon, first 4 and count
        // 44 give 66 indices starting at byte 12.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count / 4 * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(first / 4 * 6 * sizeof(std::uint16_t)));
    };
    for (auto _ : state) {
        glDisable(GL_BLEND);
        raw.pass(copy, scene.fbo, {raw.target.texture});
        raw.pass(bend, refracted.fbo, {scene.texture, bump.texture, sea_mask.texture});
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        raw.pass(light, refracted.fbo, {lamp_mask.texture});
        // The light pass left the refracted framebuffer bound, so the sprites land there and the
        // final haze bends them as well.
        glUseProgram(sprites);
        glBindTexture(GL_TEXTURE_2D, sprite.texture);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_sprites(still_vbo, 0, 4);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        // The ten fog puffs and the bolt, added to the picture instead of covering it.
        draw_sprites(still_vbo, 4, still.size() - 4);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, rain_vbo);
        // Respecifies the whole buffer, so the driver can hand out new storage while an earlier
        // frame still reads the old.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rain.size() * sizeof(RawSprite)), rain.data(), GL_STREAM_DRAW);
        draw_sprites(rain_vbo, 0, rain.size());
        glDisable(GL_BLEND);
        // Reads the finished scene from the second texture and is the only pass of the frame that
        // writes to the target.
        raw.pass(bend, raw.target.fbo, {refracted.texture, bump.texture, sea_mask.texture});
        glFinish();
    }
    // These names have no owning object, so they are deleted by hand while the Player's context is
    // still there.
    glDeleteBuffers(1, &still_vbo);
    glDeleteBuffers(1, &rain_vbo);
    glDeleteProgram(sprites);
}
BENCHMARK(BM_StormPasses_RawGL)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
