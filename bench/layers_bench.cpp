// Special layers at 1280 x 720, side by side with raw GL doing the same pixels in the same
// context: each layer's whole frame (update and draw: picture, then the layer's own passes)
// beside the passes it cannot do without, written directly in GL. And the CPU work per frame
// of the water simulation with its mesh at the largest grid (65536 vertices) and of the glyph
// rain on a 1920 x 1080 picture. Frame benchmarks end each iteration with glFinish.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/scene_record.h"
#include "gfx/device.h"
#include "bench_pictures.h"
#include "raw_gl.h"
#include "scene/ds_slide_show_light.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_matrix_code_light.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"
#include "layers/matrix_rain.h"
#include "layers/water_surface.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

namespace {

// Size of the engine's back buffer, the slide's picture and the raw GL targets alike, so both
// sides of a comparison fill the same number of pixels.
constexpr std::uint32_t screen_w = 1280, screen_h = 720;

// One slide of `layer` over a screen-sized picture, played past its fade-in.
struct LayerScene {
    // Declared before the record so that it is destroyed after it; what the record loaded was made
    // with this device.
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;
    // The show's own clock. It does not follow real time: frame() moves it on by 1/30 a call, so
    // the animation takes the same steps on a fast and a slow machine.
    float t = 1.5f;

    // Builds a one-slide show around the layer, saves it to bytes and loads those bytes into the
    // record. The layer that plays is therefore the one rebuilt from the document, not the object
    // passed in; layer_of() is the way to reach it.
    explicit LayerScene(std::shared_ptr<DS_2D_Light> layer)
    {
        gfx::PresentParameters p;
        p.back_buffer_width = screen_w;
        p.back_buffer_height = screen_h;
        if (platform::failed(gfx::Device::create_headless(p, device))) std::abort();
        std::vector<std::byte> doc;
        {
            // The document is put together under a scope made from two nulls, in a block that
            // closes before the record is loaded with the real device.
            const resources::CurrentScope none(nullptr, nullptr);
            DS_SlideShow_Light show;
            DS_DocResManager resources;
            const params::FileKey picture{u"picture.bmp", 1};
            document::FileRecord file;
            file.file_name = picture.name;
            // Red grows from left to right and green from top to bottom, over a constant blue.
            // Pixel (640, 360) becomes 0x7F7F60. picture_texture() repeats this formula for the
            // raw GL side, so the two must change together.
            file.data = bench::bmp(screen_w, screen_h, [](std::uint32_t x, std::uint32_t y) {
                return ((x * 255 / screen_w) << 16) | ((y * 255 / screen_h) << 8) | 0x60u;
            });
            resources.add_image_entry(picture, {file});
            auto slide = std::make_shared<DS_SlideContainer>();
            // The same key the picture was added under above, which is how the layer and the image
            // entry find each other in the document.
            layer->background_picture.store_without_notify(picture);
            layer->camera.enabled.store_without_notify(0);
            // The layer pointer is empty after this move, so every setting has to be stored on the
            // lines before it.
            slide->layer = std::move(layer);
            show.slides().push_back(slide);
            // Saved inside the block, because the show and its resources are gone once it closes;
            // only the bytes are needed afterwards.
            doc = scene::save_scene_document(show, resources);
        }
        record.load(*device, doc, 2);
        record.select(*device);
        // The clock moves as well while s chases it: s gains 0.1 a pass and t only 1/30. The loop
        // ends after 23 frames, with t near 2.27, and the benchmark carries on from there.
        for (float s = 0; s < t; s += 0.1f) frame();
    }
    ~LayerScene()
    {
        // The record is emptied while the device still exists. The current device and resource
        // manager are then cleared, so that neither is left pointing at something about to be
        // destroyed.
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
    void frame()
    {
        // The clock is raised first and the new value passed on, so successive frames never show
        // the same moment.
        record.show()->advance(t += 1.0f / 30);
        (void)device->begin_scene();
        record.show()->draw();
        (void)device->end_scene();
        // GL queues its commands; without this wait an iteration could end before its pixels are
        // drawn and leave the cost to a later one.
        glFinish();
    }
};

void run_frames(benchmark::State& state, std::shared_ptr<DS_2D_Light> layer)
{
    // Building the scene and playing the frames past the fade-in happen here, before the timed
    // loop.
    LayerScene s(std::move(layer));
    for (auto _ : state) s.frame();
}

// ---- CPU work per frame ------------------------------------------------------------------

void BM_WaterSimulationAndMesh_LargestGrid(benchmark::State& state)
{
    layers::WaterSurface surface;
    // 256 * 256 = 65536 vertices, the most that the 16-bit indices of the surface's strip can
    // address.
    surface.size(1.0f, {256, 256, false});
    // Drops are added before timing so that the simulation has waves to work on instead of a flat
    // surface.
    for (int i = 0; i < 20; ++i) surface.drop();
    for (auto _ : state) {
        surface.step();
        // The mesh is asked for after each step, inside the loop, so that its cost counts along
        // with the step.
        benchmark::DoNotOptimize(surface.mesh().data());
    }
    state.counters["vertices"] = static_cast<double>(surface.mesh().size());
}
BENCHMARK(BM_WaterSimulationAndMesh_LargestGrid)->Unit(benchmark::kMillisecond);

void BM_GlyphRainStep_1920x1080(benchmark::State& state)
{
    layers::MatrixRainSettings settings;
    settings.density = 40;
    settings.glyph_count = 42;
    settings.glow_count = 50;
    settings.changes = 1;
    settings.drop_mode = 2;
    // Cells of 16 pixels: 1920 / 16 + 1 = 121 columns and 1080 / 16 + 1 = 68 rows. The extra row
    // covers the half cell that the division drops, as 1080 / 16 is 67.5.
    layers::MatrixRain rain(1920 / 16 + 1, 1080 / 16 + 1, settings);
    // One slot for each of the 121 * 68 = 8228 cells. The callback below stores without a bounds
    // check, so this size is also the limit handed to sweep().
    std::vector<std::uint32_t> shown(rain.columns() * rain.rows());
    std::uint32_t last = 0;
    // Runs the rain in before timing, so that the loop does not measure a nearly empty screen.
    for (int i = 0; i < 300; ++i) rain.step(false);
    for (auto _ : state) {
        // The step is told whether the previous sweep reached the limit. That makes each iteration
        // depend on the one before, as successive frames do.
        rain.step(last >= shown.size());
        std::uint32_t n = 0;
        last = rain.sweep(static_cast<std::uint32_t>(shown.size()), [&](std::uint32_t c, std::uint32_t r, std::uint32_t g, int cls) {
            // Packs one glyph into a word, with c from bit 20, r from bit 8, g from bit 2 and cls
            // at the bottom. It stands in for writing a vertex, so the sweep has a real result to
            // store at little cost.
            shown[n++] = (c << 20) | (r << 8) | (g << 2) | static_cast<std::uint32_t>(cls);
        });
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_GlyphRainStep_1920x1080)->Unit(benchmark::kMillisecond);

// ---- frames --------------------------------------------------------------------------------

void BM_WaterRingFrame(benchmark::State& state) { run_frames(state, std::make_shared<DS_WaterRingLight>()); }
// Wall time decides here and in the other frame benchmarks, because waiting in glFinish or work on
// the driver's threads would not show in this thread's CPU time. A run lasts at least one second
// to even out the frames.
BENCHMARK(BM_WaterRingFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

template <class Layer>
Layer& layer_of(LayerScene& s)
{
    // The cast to a reference throws if the current slide holds another type of layer. The result
    // belongs to the scene's record, so it must not be used after the scene is gone.
    return dynamic_cast<Layer&>(*s.record.show()->current_slide()->layer);
}

// A texture of the picture's pattern, the picture the engine draws.
void picture_texture(GLuint name)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(screen_w) * screen_h);
    for (std::uint32_t y = 0; y < screen_h; ++y)
        for (std::uint32_t x = 0; x < screen_w; ++x)
            pixels[y * screen_w + x] = 0xFF000000u | ((x * 255 / screen_w) << 16) | ((y * 255 / screen_h) << 8) | 0x60u;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screen_w, screen_h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter wants a full mipmap chain. With one level only, the texture
    // would count as incomplete and read as black, hence the plain linear filter and the maximum
    // level of 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

void raw_state()
{
    // The engine has already drawn in this context and left its own state behind. The raw passes
    // set what they depend on once, before their loops.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // A sampler object left bound to a unit overrides the filters set on the texture itself, so
    // both units used by the raw passes are cleared.
    glBindSampler(0, 0);
    glBindSampler(1, 0);
}

// Raw GL: the same water mesh uploaded every frame and drawn as one indexed strip, picture
// read at the mesh's coordinates, with the light's specular term.
void BM_WaterRingFrame_RawGL(benchmark::State& state)
{
    // The scene comes first because creating its device also creates the GL context that every raw
    // call below needs. Its warm-up frames also give the water a surface in motion.
    LayerScene s(std::make_shared<DS_WaterRingLight>());
    const layers::WaterSurface& surface = layer_of<DS_WaterRingLight>(s).surface();
    // A copy taken once: the loop draws this frozen mesh and runs no simulation, so the timing
    // holds only the upload and the drawing.
    const std::vector<layers::WaterVertex> mesh = surface.mesh();
    const std::vector<std::uint16_t> strip = surface.strip();
    // Declared after the scene and so destroyed before it, while the context still exists.
    bench::RawTarget raw(screen_w, screen_h);
    // The vertex shader lays the mesh flat on the screen, x to the right and z downwards. The
    // fragment shader adds a highlight from a fixed light direction, with the viewer straight
    // above.
    raw.program = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform vec2 scale;
out vec2 t; out vec3 n;
void main() { gl_Position = vec4(pos.x * scale.x, -pos.z * scale.y, 0.5, 1.0); t = uv; n = normal; })",
                                         R"(#version 330 core
in vec2 t; in vec3 n; uniform sampler2D tex; out vec4 o;
void main() {
  vec3 h = normalize(normalize(vec3(-0.5, 1.0, -1.0)) + vec3(0.0, 1.0, 0.0));
  o = texture(tex, t) + vec4(vec3(0.9 * pow(max(dot(normalize(n), h), 0.0), 40.0)), 0.0);
})");
    glUseProgram(raw.program);
    // The program must be in use before its uniform is set. A vertex at half the surface's width
    // from the centre lands at 1, the edge of the screen.
    glUniform2f(glGetUniformLocation(raw.program, "scale"), 2.0f / surface.width(), 2.0f / surface.depth());
    picture_texture(raw.texture);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
    // The strip joins the same vertices in every frame, so it is uploaded once. The size counts
    // two bytes for each 16-bit index.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * 2), strip.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
    const auto stride = static_cast<GLsizei>(sizeof(layers::WaterVertex));
    raw_state();
    for (auto _ : state) {
        // The vertices go up again in each iteration although they do not change, since a moving
        // surface cannot avoid that transfer.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(layers::WaterVertex)), mesh.data(), GL_STREAM_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        // The coordinates start at byte 28, while the normal ends at 24; the four bytes between
        // belong to the engine's vertex and are skipped. These offsets must follow the layout of
        // WaterVertex.
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(strip.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
}
BENCHMARK(BM_WaterRingFrame_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Both glyph benchmarks build their layer here, so the engine and raw GL work with the same
// density and colour.
std::shared_ptr<DS_MatrixCodeLight> glyph_rain()
{
    auto layer = std::make_shared<DS_MatrixCodeLight>();
    layer->density.store_without_notify(40);
    layer->colour_1.store_without_notify(0x60FF60);
    return layer;
}

void BM_MatrixCodeFrame(benchmark::State& state) { run_frames(state, glyph_rain()); }
BENCHMARK(BM_MatrixCodeFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Raw GL: the picture, then one frame's glyph quads uploaded and drawn blended.
void BM_MatrixCodeFrame_RawGL(benchmark::State& state)
{
    LayerScene s(glyph_rain());
    for (int i = 0; i < 90; ++i) s.frame();  // a screen full of rain
    const layers::ScreenSpriteBatch& batch = layer_of<DS_MatrixCodeLight>(s).batch();
    std::vector<layers::ScreenSpriteBatch::Quad> quads;
    // The quads are copied out, so the loop uploads the glyphs of this one frame however often it
    // runs.
    for (std::uint32_t i = 0; i < batch.size(); ++i) quads.push_back(batch.quad(i));
    // Reported because the cost depends on how many glyphs that frame held.
    state.counters["glyphs"] = static_cast<double>(quads.size());
    std::vector<std::uint32_t> indices(quads.size() * 6);
    for (std::uint32_t q = 0; q < quads.size(); ++q) {
        // Two triangles for each quad, sharing the edge between its second and third corners. Quad
        // 1 gives 4, 5, 6 and 6, 5, 7. Indices of 32 bits set no practical limit on the number of
        // quads.
        const std::uint32_t b = 4 * q, six[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        std::memcpy(&indices[q * 6], six, sizeof six);
    }
    bench::RawTarget raw(screen_w, screen_h);
    // Positions arrive in pixels with y pointing down and are turned into clip space: with a scale
    // of 2 / 1280, x = 640 becomes 0, and y = 0 becomes 1, the top edge. The texel is multiplied
    // by the vertex colour, which tints the glyphs.
    raw.program = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec4 pos;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec2 scale;
out vec4 c; out vec2 t;
void main() { gl_Position = vec4(pos.x * scale.x - 1.0, 1.0 - pos.y * scale.y, 0.5, 1.0); c = color; t = uv; })",
                                         R"(#version 330 core
in vec4 c; in vec2 t; uniform sampler2D tex; out vec4 o;
void main() { o = texture(tex, t) * c; })");
    glUseProgram(raw.program);
    glUniform2f(glGetUniformLocation(raw.program, "scale"), 2.0f / screen_w, 2.0f / screen_h);
    picture_texture(raw.texture);
    GLuint glyphs = 0, quad_vbo = 0;
    glGenTextures(1, &glyphs);
    glGenBuffers(1, &quad_vbo);
    {
        // A plain half-transparent white in place of real glyph shapes. Whatever part of the strip
        // a quad reads, its pixels are truly blended, and that is the cost to be measured.
        const std::vector<std::uint32_t> strip(32 * 1280, 0x80FFFFFFu);
        glBindTexture(GL_TEXTURE_2D, glyphs);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 1280, 0, GL_BGRA, GL_UNSIGNED_BYTE, strip.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    const float w = screen_w, h = screen_h;
    // The corners in strip order: top left, top right, bottom left, bottom right. White leaves the
    // picture's colours as they are, so the glyph program can draw it too.
    const stage::TexturedScreenVertex picture[4] = {
        {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {w, 0, 0, 1, 0xFFFFFFFFu, 1, 0}, {0, h, 0, 1, 0xFFFFFFFFu, 0, 1}, {w, h, 0, 1, 0xFFFFFFFFu, 1, 1}};
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof picture, picture, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(stage::TexturedScreenVertex));
    // An attribute pointer remembers the buffer bound at the moment it is set. Switching between
    // the picture's buffer and the glyphs' therefore means calling this again after each bind, or
    // the draw would read the previous buffer.
    auto attributes = [stride] {
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        // GL_BGRA as the size reorders the packed 0xAARRGGBB colour into red, green, blue, alpha;
        // GL accepts it only with normalised values. The colour follows four floats, hence byte
        // 16, and the coordinates come right after it at 20.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    };
    raw_state();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        // The previous iteration ended with blending on, and the picture has to be drawn opaque.
        glDisable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        attributes();
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glEnable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
        // A fresh upload each frame, as moving glyphs need. The picture's four vertices never
        // change and stay in their own buffer.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(layers::ScreenSpriteBatch::Quad)), quads.data(),
                     GL_STREAM_DRAW);
        attributes();
        glBindTexture(GL_TEXTURE_2D, glyphs);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    // These two were created here and not by the raw target, so they are deleted by hand while the
    // context still exists.
    glDeleteTextures(1, &glyphs);
    glDeleteBuffers(1, &quad_vbo);
}
BENCHMARK(BM_MatrixCodeFrame_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Default settings throughout; BM_GlassBallFrame_RawGL is its counterpart.
void BM_GlassBallFrame(benchmark::State& state) { run_frames(state, std::make_shared<DS_GlassBallLight>()); }
BENCHMARK(BM_GlassBallFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_UnderwaterFrame(benchmark::State& state) { run_frames(state, std::make_shared<FakeUndervater>()); }
BENCHMARK(BM_UnderwaterFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_LakeFrame(benchmark::State& state) { run_frames(state, std::make_shared<FakeLake2D>()); }
BENCHMARK(BM_LakeFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Raw GL for the layers that read their own scene (glass ball, underwater): the picture drawn
// into a texture of the screen's size, then one full-screen pass that reads it twice (a bent
// lookup: a map, then the scene). The lake's own passes are a subset of these.
void BM_SceneThroughOnePass_RawGL(benchmark::State& state)
{
    // A plain layer, used only for the context that its device brings; the loop below never draws
    // it.
    LayerScene s(std::make_shared<DS_2D_Light>());
    bench::RawTarget raw(screen_w, screen_h);
    // The second texture shifts the place where the first is read, by up to 0.01 of the screen.
    // The map is read at four times the coordinates and so repeats four times each way.
    raw.program = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec2 pos;
out vec2 t;
void main() { gl_Position = vec4(pos, 0.5, 1.0); t = pos * 0.5 + 0.5; })",
                                         R"(#version 330 core
in vec2 t; uniform sampler2D tex; uniform sampler2D bend; out vec4 o;
void main() { o = texture(tex, t + 0.01 * texture(bend, t * 4.0).rg); })");
    glUseProgram(raw.program);
    glUniform1i(glGetUniformLocation(raw.program, "tex"), 0);
    glUniform1i(glGetUniformLocation(raw.program, "bend"), 1);
    picture_texture(raw.texture);
    GLuint scene_fbo = 0, scene = 0;
    glGenFramebuffers(1, &scene_fbo);
    glGenTextures(1, &scene);
    glBindTexture(GL_TEXTURE_2D, scene);
    // Storage without contents: the first pass of every iteration fills it before the second one
    // reads it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screen_w, screen_h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene, 0);
    // A strip of four corners in clip space that covers the whole target and serves both passes.
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(0);
    raw_state();
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
        glActiveTexture(GL_TEXTURE1);
        // With no texture on the second unit the lookup gives zero red and green, so the first
        // pass copies the picture without bending it.
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        // The unit still holds the scene texture from the previous iteration, and that is now the
        // render target. Replacing it before the draw avoids reading and writing the same texture.
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // From here the scene is only read. The target must change before the scene is bound and
        // drawn from, for the same reason as above.
        glBindFramebuffer(GL_FRAMEBUFFER, raw.fbo);
        glBindTexture(GL_TEXTURE_2D, scene);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glActiveTexture(GL_TEXTURE0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
    glDeleteFramebuffers(1, &scene_fbo);
    glDeleteTextures(1, &scene);
}
BENCHMARK(BM_SceneThroughOnePass_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Raw GL for the glass ball: the scene into a texture; the background over the screen; then
// the ball's square (as large as the ball at size 100) four times: the bent lookup (two reads),
// two blended highlights and the blended corner mask (two reads).
void BM_GlassBallFrame_RawGL(benchmark::State& state)
{
    LayerScene s(std::make_shared<DS_2D_Light>());
    bench::RawTarget raw(screen_w, screen_h);
    // One program serves all the passes. The place uniform scales and moves the square, while the
    // coordinates come from the unscaled corners, so each square shows the whole texture. The
    // two_reads uniform adds the second lookup, and the fixed alpha of 0.6 matters only where
    // blending is on.
    raw.program = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec2 pos;
uniform vec4 place;
out vec2 t;
void main() { gl_Position = vec4(pos * place.xy + place.zw, 0.5, 1.0); t = pos * 0.5 + 0.5; })",
                                         R"(#version 330 core
in vec2 t; uniform sampler2D tex; uniform sampler2D bend; uniform float two_reads; out vec4 o;
void main() {
  vec2 shift = two_reads > 0.5 ? 0.1 * texture(bend, t).rg : vec2(0.0);
  o = vec4(texture(tex, t + shift).rgb, 0.6);
})");
    glUseProgram(raw.program);
    glUniform1i(glGetUniformLocation(raw.program, "tex"), 0);
    glUniform1i(glGetUniformLocation(raw.program, "bend"), 1);
    const GLint place = glGetUniformLocation(raw.program, "place"), two_reads = glGetUniformLocation(raw.program, "two_reads");
    picture_texture(raw.texture);
    GLuint scene_fbo = 0, scene = 0;
    glGenFramebuffers(1, &scene_fbo);
    glGenTextures(1, &scene);
    glBindTexture(GL_TEXTURE_2D, scene);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screen_w, screen_h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene, 0);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(0);
    raw_state();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The width is scaled by 720 / 1280 to make a true square: about 0.579 * 640 and 1.03 * 360
    // pixels, both near 371. It therefore reaches slightly past the top and bottom of the screen.
    const float ball_x = 1.03f * screen_h / screen_w, ball_y = 1.03f;  // the square's half extents
    for (auto _ : state) {
        // Resets what the end of the previous iteration left behind: blending on, the ball's
        // square and the double read.
        glDisable(GL_BLEND);
        glUniform4f(place, 1, 1, 0, 0);
        glUniform1f(two_reads, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindFramebuffer(GL_FRAMEBUFFER, raw.fbo);
        // The picture is still bound from the pass into the scene texture, so only the target had
        // to change.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // the background
        glUniform4f(place, ball_x, ball_y, 0, 0);
        glUniform1f(two_reads, 1);
        // The scene may be read now that the other framebuffer is the target.
        glBindTexture(GL_TEXTURE_2D, scene);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        // Back to the first unit, because the binds at the start of the next iteration act on
        // whichever unit is active.
        glActiveTexture(GL_TEXTURE0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // the bent scene
        glEnable(GL_BLEND);
        // The highlights need a single read each, and both are mixed over the bent scene as 0.6 of
        // the new colour and 0.4 of the old. The corner pass then turns the second read on again.
        glUniform1f(two_reads, 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // highlight A
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // highlight B
        glUniform1f(two_reads, 1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // the corners
        glFinish();
    }
    glDeleteFramebuffers(1, &scene_fbo);
    glDeleteTextures(1, &scene);
}
BENCHMARK(BM_GlassBallFrame_RawGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
